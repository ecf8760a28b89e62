#version 330 core
// Shape text: the coverage mask filled with uFillColor, an outline (uEdge) and a soft halo
// (uGlow) in uGlowColor, a left-to-right reveal sweep (uReveal, fully shown at 1.08 or more),
// a horizontal wave (uWaveAmount, uWaveSpeed) and a scan band running down the shape
// (uScanSpeed; none at 0). Output is straight alpha for GL_SRC_ALPHA blending.
in vec2 vUV;

uniform sampler2D uMask;
uniform vec4 uFillColor;
uniform vec4 uGlowColor;
uniform float uAlpha;
uniform float uGlow;
uniform float uEdge;
uniform float uReveal;
uniform float uWaveAmount;
uniform float uWaveSpeed;
uniform float uScanSpeed;
uniform float uTime;
uniform vec2 uTexelSize;

out vec4 fragColor;

float coverage(vec2 uv) {
    vec4 m = texture(uMask, uv);
    return max(max(m.r, m.g), max(m.b, m.a));
}

void main() {
    vec2 uv = vUV;
    uv.x += sin(uv.y * 14.0 + uTime * uWaveSpeed) * uWaveAmount * 0.05;

    float fill = coverage(uv);

    // Outline: where the coverage differs from its neighbours two texels away.
    vec2 d = uTexelSize * 2.0;
    float around = coverage(uv + vec2(d.x, 0.0)) + coverage(uv - vec2(d.x, 0.0)) +
                   coverage(uv + vec2(0.0, d.y)) + coverage(uv - vec2(0.0, d.y));
    float outline = clamp(abs(fill * 4.0 - around), 0.0, 1.0) * uEdge;

    // Halo: mean coverage on two rings around the pixel, outside the shape only.
    float halo = 0.0;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.785398;
        vec2 dir = vec2(cos(a), sin(a)) * uTexelSize;
        halo += coverage(uv + dir * 6.0) + coverage(uv + dir * 12.0);
    }
    halo = halo / 16.0 * (1.0 - fill) * uGlow;

    float fillA = fill * uFillColor.a;
    float glowA = clamp(outline + halo, 0.0, 1.0) * uGlowColor.a;
    float alpha = fillA + glowA * (1.0 - fillA);
    vec3 rgb = alpha > 0.0 ? (uFillColor.rgb * fillA + uGlowColor.rgb * glowA * (1.0 - fillA)) / alpha
                           : vec3(0.0);

    if (uScanSpeed > 0.0) {
        float band = fract(uv.y * 0.5 - uTime * uScanSpeed * 0.1);
        rgb = mix(rgb, uGlowColor.rgb, smoothstep(0.94, 1.0, band) * 0.5);
    }

    float reveal = 1.0 - smoothstep(uReveal - 0.08, uReveal, uv.x);
    fragColor = vec4(rgb, alpha * reveal * uAlpha);
}
