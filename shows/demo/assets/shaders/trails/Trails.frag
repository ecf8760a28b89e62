#version 330 core
// The picture of "trails": the feedback buffer (channel 0) with its colours deepened, a soft
// halo taken from two offset reads, and a vignette.
//   uGain    brightness of the light ribbons (default 1.3)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uGain;

void main() {
    float gain = (uGain == 0.0) ? 1.3 : uGain;
    vec2 px = 3.0 / iResolution.xy;
    vec3 core = texture(iChannel0, vUV).rgb;
    vec3 halo = texture(iChannel0, vUV + px).rgb + texture(iChannel0, vUV - px).rgb;
    vec3 col = core * gain + halo * 0.25;
    col = col * col * (3.0 - 2.0 * min(col, 1.0)) * 0.9 + col * 0.1;
    vec2 v = vUV - 0.5;
    col *= 1.0 - 0.8 * dot(v, v);
    // A faint blue floor keeps the empty screen from going fully black.
    col += vec3(0.01, 0.015, 0.04) * (1.0 - vUV.y);
    fragColor = vec4(col, uAlpha);
}
