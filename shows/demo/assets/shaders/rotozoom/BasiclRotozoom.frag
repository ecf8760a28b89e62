#version 330 core
// The basic rotozoomer: a procedural chequerboard with an XOR texture inside each square,
// spinning and zooming, its palette cycling through the colours.
//   uSpin   turns per second (default 0.08)
//   uZoom   squares across the screen height at rest (default 6)
//   uColorA, uColorB   the two colours the palette swings between
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uSpin;
uniform float uZoom;
uniform vec3 uColorA;
uniform vec3 uColorB;

const float TAU = 6.2831853;

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float spin = (uSpin == 0.0) ? 0.08 : uSpin;
    float zoom = (uZoom == 0.0) ? 6.0 : uZoom;
    vec3 colA = (uColorA == vec3(0.0)) ? vec3(0.1, 0.9, 1.0) : uColorA;
    vec3 colB = (uColorB == vec3(0.0)) ? vec3(1.0, 0.2, 0.7) : uColorB;
    float t = iTime;

    float angle = TAU * spin * t;
    float scale = zoom * (0.6 + 0.45 * sin(t * 0.7));
    vec2 q = mat2(cos(angle), sin(angle), -sin(angle), cos(angle)) * p * scale;
    q += vec2(sin(t * 0.3), cos(t * 0.23)) * 3.0;

    vec2 cell = floor(q);
    float checker = mod(cell.x + cell.y, 2.0);
    // An XOR pattern inside each square, 16 steps per side.
    ivec2 texel = ivec2(fract(q) * 16.0);
    float xorv = float((texel.x ^ texel.y) & 15) / 15.0;

    float phase = fract(xorv * 0.5 + checker * 0.5 + t * 0.15);
    vec3 col = mix(colA, colB, 0.5 + 0.5 * sin(TAU * phase));
    col *= mix(0.35, 1.0, checker) * (0.55 + 0.45 * xorv);
    // A soft highlight sweeping across the plane.
    col += 0.25 * pow(max(0.0, sin(q.x * 0.7 + q.y * 0.3 - t * 2.0)), 12.0);
    col *= 1.0 - 0.4 * dot(p, p);
    fragColor = vec4(col, uAlpha);
}
