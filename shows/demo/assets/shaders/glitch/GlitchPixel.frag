#version 330 core
// Pixel glitch: the picture on channel 0 falls apart into coarse blocks that snap between
// sizes, with a few blocks stuck on a wrong colour.
//   uAmount   largest block, in pixels of a 720-line screen (default 24)
//   uRate     block-size changes per second (default 4)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uAmount;
uniform float uRate;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

void main() {
    float amount = (uAmount == 0.0) ? 24.0 : uAmount;
    float rate = (uRate == 0.0) ? 4.0 : uRate;
    float slot = floor(iTime * rate);
    float size = max(1.0, floor(amount * hash12(vec2(slot, 1.0)) * iResolution.y / 720.0));
    vec2 cells = iResolution.xy / size;
    vec2 cell = floor(vUV * cells);
    vec3 col = texture(iChannel0, (cell + 0.5) / cells).rgb;
    float stuck = step(0.97, hash12(cell + slot));
    col = mix(col, col.gbr * 1.4, stuck);
    fragColor = vec4(col, uAlpha);
}
