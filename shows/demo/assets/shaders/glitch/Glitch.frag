#version 330 core
// Digital glitch over the picture on channel 0: rectangular blocks jump sideways, the colour
// channels tear apart and stray lines of noise flash, in bursts that come and go.
//   uAmount  strength of the glitch, 0..1 and beyond (default 0.6)
//   uRate    bursts per second (default 6)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uAmount;
uniform float uRate;

float hash11(float p) {
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

void main() {
    vec2 uv = vUV;
    float amount = (uAmount == 0.0) ? 0.6 : uAmount;
    float rate = (uRate == 0.0) ? 6.0 : uRate;
    float slot = floor(iTime * rate);
    // Only some time slots glitch, and some of those hard.
    float burst = step(0.55, hash11(slot)) * amount * (0.4 + 0.6 * hash11(slot + 7.0));

    vec2 block = floor(uv * vec2(8.0, 24.0) + vec2(0.0, hash11(slot + 3.0) * 24.0));
    float pick = hash12(block + slot);
    float shift = (pick > 0.82) ? (hash12(block * 1.7 + slot) - 0.5) * 0.25 * burst : 0.0;
    vec2 g = vec2(fract(uv.x + shift), uv.y);

    float split = 0.012 * burst + 0.002 * amount;
    vec3 col;
    col.r = texture(iChannel0, g + vec2(split, 0.0)).r;
    col.g = texture(iChannel0, g).g;
    col.b = texture(iChannel0, g - vec2(split, 0.0)).b;

    // Stray bright lines and a dim flicker during bursts.
    float line = step(0.985 - 0.03 * burst, hash12(vec2(floor(uv.y * iResolution.y * 0.5), slot)));
    col += line * burst * vec3(0.6, 0.9, 1.0) * hash12(uv * iResolution.xy + slot);
    if (pick > 0.95 && burst > 0.0) col = vec3(1.0) - col;
    fragColor = vec4(col, uAlpha);
}
