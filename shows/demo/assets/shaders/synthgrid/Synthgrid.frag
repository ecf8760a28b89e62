#version 330 core
// Synth grid: the neon horizon of the eighties. A striped sun sinks behind wire mountains
// while a glowing grid floor rushes towards the viewer.
//   uSpeed      grid lines passing per second (default 1.5)
//   uSunColor   top colour of the sun (default warm yellow)
//   uGridColor  colour of the floor grid (default magenta)
//   uHorizon    height of the horizon, in fractions of the screen (default 0.42)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform float uSpeed;
uniform vec3 uSunColor;
uniform vec3 uGridColor;
uniform float uHorizon;

void main() {
    float speed = (uSpeed == 0.0) ? 1.5 : uSpeed;
    vec3 sunTop = (uSunColor == vec3(0.0)) ? vec3(1.0, 0.9, 0.35) : uSunColor;
    vec3 gridCol = (uGridColor == vec3(0.0)) ? vec3(1.0, 0.2, 0.85) : uGridColor;
    float horizonY = (uHorizon == 0.0) ? 0.42 : uHorizon;
    float t = iTime;
    vec2 uv = gl_FragCoord.xy / iResolution.xy;
    vec2 p = (gl_FragCoord.xy - vec2(0.5 * iResolution.x, horizonY * iResolution.y)) / iResolution.y;

    vec3 col;
    if (p.y > 0.0) {
        // Sky, sun and mountains.
        col = mix(vec3(0.35, 0.05, 0.35), vec3(0.02, 0.01, 0.08), smoothstep(0.0, 0.55, p.y));
        vec2 s = p - vec2(0.0, 0.2);
        float r = length(s);
        float sunR = 0.2;
        float local = (s.y + sunR) / (2.0 * sunR);
        float stripe = fract(local * 8.0 - t * 0.3);
        bool cut = local < 0.55 && stripe < (0.55 - local) * 1.4;
        if (r < sunR && !cut) col = mix(vec3(1.0, 0.2, 0.55), sunTop, local);
        col += vec3(1.0, 0.3, 0.5) * exp(-max(r - sunR, 0.0) * 9.0) * 0.35;
        float ridge = 0.06 + 0.04 * sin(p.x * 9.0 + 1.0) + 0.025 * sin(p.x * 23.0 + 2.0) +
                      0.012 * sin(p.x * 57.0);
        ridge *= smoothstep(0.05, 0.4, abs(p.x));
        if (p.y < ridge) {
            col = vec3(0.04, 0.01, 0.08);
            // Wire edge along the ridge line.
            col += gridCol * 0.8 * exp(-(ridge - p.y) * 120.0);
        }
    } else {
        // The floor: perspective grid scrolling towards us.
        float depth = 0.12 / max(-p.y, 0.002);
        vec2 g = vec2(p.x * depth * 6.0, depth * 2.0 + t * speed);
        vec2 fw = fwidth(g);
        vec2 toLine = 0.5 - abs(fract(g) - 0.5);
        vec2 lines = 1.0 - smoothstep(vec2(0.0), fw * 1.5 + 0.015, toLine);
        float grid = max(lines.x, lines.y);
        float fade = exp(-depth * 0.25);
        col = vec3(0.03, 0.0, 0.06) + gridCol * grid * fade * 1.2;
        col += vec3(0.5, 0.1, 0.4) * exp(p.y * 18.0) * 0.6;
    }
    // Scanlines and a soft vignette.
    col *= 0.92 + 0.08 * sin(gl_FragCoord.y * 3.14159);
    col *= 1.0 - 0.5 * pow(length(uv - 0.5), 2.0);
    fragColor = vec4(col, uAlpha);
}
