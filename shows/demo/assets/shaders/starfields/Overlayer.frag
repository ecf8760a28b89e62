#version 330 core
// Starfield overlay: layers of stars rushing out of the centre of the screen.
// Drawn over the scene below it; the alpha of each pixel is the star's brightness, so the layer
// works with both alpha and additive blending.
//   uSpeed    depth travelled per second (layers per second)
//   uDensity  chance that a cell of the star grid holds a star
//   uTint     colour of the far stars; near stars turn white
//   uStreak   how far fast stars smear towards the edges (0 = round points)
//   uCenter   the vanishing point, in fractions of the screen
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uSpeed;
uniform float uDensity;
uniform vec3 uTint;
uniform float uStreak;
uniform vec2 uCenter;

const int LAYERS = 5;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

void main() {
    vec2 centre = (uCenter == vec2(0.0)) ? vec2(0.5) : uCenter;
    vec2 p = (gl_FragCoord.xy - centre * iResolution.xy) / iResolution.y;
    float speed = (uSpeed == 0.0) ? 0.35 : uSpeed;
    float density = (uDensity == 0.0) ? 0.35 : uDensity;
    vec3 tint = (uTint == vec3(0.0)) ? vec3(0.6, 0.8, 1.0) : uTint;
    float r = length(p);
    vec2 dir = p / max(r, 1e-4);

    float light = 0.0;
    vec3 colour = vec3(0.0);
    for (int i = 0; i < LAYERS; ++i) {
        // Each layer moves from far (depth 1) to near (depth 0) and then starts again.
        float depth = fract(float(i) / float(LAYERS) - iTime * speed);
        float zoom = mix(1.5, 24.0, depth);
        vec2 q = p * zoom + vec2(float(i) * 17.3, float(i) * 31.7);
        vec2 cell = floor(q);
        float h = hash12(cell);
        if (h > density) continue;
        vec2 star = cell + 0.2 + 0.6 * vec2(hash12(cell + 7.1), hash12(cell + 3.7));
        vec2 d = q - star;
        // Near stars are smeared along the direction away from the vanishing point.
        float along = dot(d, dir);
        float across = dot(d, vec2(-dir.y, dir.x));
        float smear = 1.0 + uStreak * (1.0 - depth) * 6.0 * min(r * 3.0, 1.0);
        float dist = length(vec2(along / smear, across));
        float size = mix(0.09, 0.03, depth);
        float fade = (1.0 - smoothstep(0.7, 1.0, depth)) * smoothstep(0.0, 0.15, depth);
        float b = fade * (1.0 - smoothstep(0.0, size, dist)) * (0.6 + 0.4 * hash12(cell + 1.3));
        light += b;
        colour += b * mix(vec3(1.0), tint, depth);
    }
    colour /= max(light, 1e-4);
    fragColor = vec4(colour, clamp(light, 0.0, 1.0) * uAlpha);
}
