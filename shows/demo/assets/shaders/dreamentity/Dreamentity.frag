#version 330 core
// Dream entity: a luminous jellyfish-like creature drifting across the picture, its bell
// pulsing and its tentacles trailing in slow waves. Meant to be drawn over another effect: the
// alpha is the creature's glow, so it can be added (blendMode "additive") or laid over.
//   uColor     main glow colour (default pale cyan)
//   uColor2    colour of the bell's rim and tentacle tips (default magenta)
//   uSize      height of the bell, in fractions of the screen height (default 0.22)
//   uDrift     how far the creature wanders from the centre, 0..1 (default 0.5)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform vec3 uColor;
uniform vec3 uColor2;
uniform float uSize;
uniform float uDrift;

const int TENTACLES = 7;

void main() {
    vec3 colA = (uColor == vec3(0.0)) ? vec3(0.45, 0.9, 1.0) : uColor;
    vec3 colB = (uColor2 == vec3(0.0)) ? vec3(1.0, 0.35, 0.85) : uColor2;
    float size = (uSize == 0.0) ? 0.22 : uSize;
    float drift = (uDrift == 0.0) ? 0.5 : uDrift;
    float t = iTime;

    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    vec2 centre = drift * vec2(0.55 * sin(t * 0.21), 0.18 * sin(t * 0.37) + 0.08);
    float sway = 0.25 * sin(t * 0.5);
    vec2 q = p - centre;
    q = mat2(cos(sway), sin(sway), -sin(sway), cos(sway)) * q / size;

    // Nothing of the creature reaches this far: leave the pixel untouched and skip the work.
    if (abs(q.x) > 1.9 || q.y > 1.2 || q.y < -3.4) {
        fragColor = vec4(0.0);
        return;
    }

    // The bell pulses: it flattens and widens as it pushes, then relaxes.
    float beat = 0.5 + 0.5 * sin(t * 2.2);
    vec2 b = q / vec2(1.0 + 0.15 * beat, 0.8 - 0.12 * beat);
    float bell = length(b);
    float top = step(-0.15, b.y);
    float shell = exp(-abs(bell - 1.0) * 18.0) * top;
    float inner = (1.0 - smoothstep(0.2, 1.0, bell)) * top * 0.35;
    float ribs = pow(0.5 + 0.5 * cos(atan(b.x, b.y) * 9.0), 6.0) * (1.0 - smoothstep(0.4, 1.05, bell)) * smoothstep(0.1, 0.5, bell) * top;
    float rim = exp(-abs(b.y + 0.15) * 25.0) * (1.0 - smoothstep(0.8, 1.0, abs(b.x)));

    // Tentacles hang from the rim and wave with a lag that grows with their length.
    float tentacles = 0.0;
    float tips = 0.0;
    for (int i = 0; i < TENTACLES; ++i) {
        float fi = float(i);
        float x0 = (fi / float(TENTACLES - 1) - 0.5) * 1.6;
        float below = -0.15 - q.y;
        float depth = max(below, 0.0);
        float wave = sin(depth * 4.0 - t * 2.5 + fi * 1.7) * 0.18 * depth;
        float dx = abs(q.x - x0 * (1.0 - 0.25 * depth) - wave);
        float len = 2.2 + 0.8 * sin(fi * 2.3);
        float along = (1.0 - smoothstep(0.0, len, depth)) * step(0.0, below);
        tentacles += exp(-dx * 30.0) * along;
        tips += exp(-dx * 12.0) * along * smoothstep(0.4, 1.0, depth / len);
    }

    float sparkle = 0.5 + 0.5 * sin(t * 3.0 + q.y * 8.0);
    vec3 col = colA * (shell * 1.2 + inner + ribs * 0.6 + tentacles * 0.7 * sparkle);
    col += colB * (rim * 0.9 + tips * 0.5 + shell * beat * 0.3);
    float glow = clamp(max(max(col.r, col.g), col.b), 0.0, 1.0);
    fragColor = vec4(col / max(glow, 1e-3), glow * uAlpha);
}
