#version 330 core
// The picture on channel 0 seen on a curved cathode-ray tube: bulging glass, scanlines, a soft
// glow, a dark rim and the slow roll of a refresh bar.
//   uCurve    how much the glass bulges (default 0.12)
//   uScan     scanline darkness, 0..1 (default 0.45)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uCurve;
uniform float uScan;

void main() {
    float curve = (uCurve == 0.0) ? 0.12 : uCurve;
    float scan = (uScan == 0.0) ? 0.45 : uScan;
    vec2 c = vUV * 2.0 - 1.0;
    c *= 1.0 + curve * dot(c, c) * vec2(0.6, 1.0);
    vec2 uv = c * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        fragColor = vec4(0.0, 0.0, 0.0, uAlpha);
        return;
    }
    vec3 col = texture(iChannel0, uv).rgb;
    // A cheap glow: the picture slightly lifted where it is bright.
    col += 0.15 * col * col;
    float lines = 0.5 + 0.5 * cos(uv.y * iResolution.y * 3.14159);
    col *= 1.0 - scan * (1.0 - lines) * 0.8;
    // The refresh bar rolling up and the dark rim of the tube.
    col *= 1.0 + 0.08 * (1.0 - smoothstep(0.0, 0.1, abs(fract(uv.y - iTime * 0.25) - 0.5)));
    vec2 edge = smoothstep(vec2(0.0), vec2(0.04), uv) * smoothstep(vec2(0.0), vec2(0.04), 1.0 - uv);
    col *= edge.x * edge.y * (1.0 - 0.25 * dot(c, c));
    fragColor = vec4(col, uAlpha);
}
