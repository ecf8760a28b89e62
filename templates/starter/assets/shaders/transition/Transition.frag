#version 330 core
// Mixes the outgoing picture (texA) into the incoming one (texB). effectId picks the mode; the
// progress runs from 0 (only texA) to 1 (only texB), held back by startDelay.
in vec2 vUV;
out vec4 fragColor;

uniform sampler2D texA;
uniform sampler2D texB;
uniform float progress;
uniform float startDelay;
uniform int effectId;
uniform float softness;
uniform int bands;
uniform float rotationDeg;
uniform float blockSizePx;
uniform float noiseScale;
uniform float noiseSpeed;
uniform float noiseThreshold;
uniform float waveAmplitude;
uniform float dotFrequency;
uniform float dotPower;
uniform vec2 screenSize;

const float PI = 3.14159265;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash12(i), hash12(i + vec2(1.0, 0.0)), u.x),
               mix(hash12(i + vec2(0.0, 1.0)), hash12(i + vec2(1.0, 1.0)), u.x), u.y);
}

float fbm(vec2 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += amp * valueNoise(p);
        p = p * 2.03 + vec2(17.1, 9.7);
        amp *= 0.5;
    }
    return sum / 0.9375;
}

// A threshold edge that sweeps the whole [lo, hi] range of `field` as p goes 0 -> 1, so both
// ends of the transition are exact whatever the softness.
float sweep(float field, float p, float soft) {
    float s = max(soft, 1e-4);
    float edge = mix(-s, 1.0 + s, p);
    return 1.0 - smoothstep(edge - s, edge + s, field);
}

vec2 rotate(vec2 v, float deg) {
    float a = radians(deg);
    float c = cos(a);
    float s = sin(a);
    return vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

vec4 mixMode(vec2 uv, float p) {
    vec4 a = texture(texA, uv);
    vec4 b = texture(texB, uv);
    float aspect = screenSize.x / max(screenSize.y, 1.0);
    if (effectId == 1) {
        // Wipe left to right, turned by rotationDeg around the centre.
        vec2 d = rotate(uv - 0.5, -rotationDeg);
        return mix(a, b, sweep(d.x + 0.5, p, softness));
    }
    if (effectId == 2) {
        // Bands: each band wipes in turn, staggered along the screen.
        float n = float(max(bands, 1));
        float band = floor(uv.y * n);
        float local = clamp(p * 2.0 - band / n, 0.0, 1.0);
        return mix(a, b, sweep(fract(uv.x), local, softness));
    }
    if (effectId == 3) {
        // Curtains open from the middle outwards.
        float field = abs(uv.x - 0.5) * 2.0;
        return mix(a, b, sweep(field, p, softness));
    }
    if (effectId == 4) {
        // Horizontal edge travelling from the top down.
        return mix(a, b, sweep(1.0 - uv.y, p, softness));
    }
    if (effectId == 5) {
        // Dissolve through square cells of blockSizePx, each at its own random moment.
        vec2 cell = floor(uv * screenSize / max(blockSizePx * 0.25, 1.0));
        return mix(a, b, sweep(hash12(cell), p, softness));
    }
    if (effectId == 6) {
        // Smoke: drifting fractal noise eats the old picture.
        vec2 q = uv * vec2(aspect, 1.0) * noiseScale + vec2(0.0, p * noiseSpeed);
        float field = clamp(fbm(q) + (noiseThreshold - 0.5) * 0.5, 0.0, 1.0);
        return mix(a, b, sweep(field, p, softness + 0.08));
    }
    if (effectId == 7) {
        // Organic: domain-warped noise with a thin bright seam.
        vec2 q = uv * vec2(aspect, 1.0) * noiseScale;
        q += vec2(fbm(q + p * noiseSpeed), fbm(q - p * noiseSpeed)) * 1.5;
        float field = clamp(fbm(q) + (noiseThreshold - 0.5) * 0.5, 0.0, 1.0);
        float m = sweep(field, p, softness + 0.03);
        vec4 seam = vec4(0.6, 1.0, 0.7, 1.0) * (m * (1.0 - m) * 2.0);
        return mix(a, b, m) + seam;
    }
    if (effectId == 8) {
        // Glitch: blocky noise with torn rows and split colour channels.
        float row = floor(uv.y * screenSize.y / max(blockSizePx * 0.5, 1.0));
        float tear = (hash12(vec2(row, floor(p * 20.0 * noiseSpeed))) - 0.5) * 0.1 * sin(p * PI);
        vec2 tuv = vec2(fract(uv.x + tear), uv.y);
        vec2 cell = floor(tuv * noiseScale * 8.0);
        float field = clamp(hash12(cell + floor(p * 8.0)) * 0.3 + tuv.x * 0.7, 0.0, 1.0);
        float m = sweep(field, p, softness);
        float split = 0.01 * sin(p * PI);
        vec4 ga = vec4(texture(texA, tuv + vec2(split, 0.0)).r, texture(texA, tuv).g,
                       texture(texA, tuv - vec2(split, 0.0)).b, 1.0);
        vec4 gb = vec4(texture(texB, tuv - vec2(split, 0.0)).r, texture(texB, tuv).g,
                       texture(texB, tuv + vec2(split, 0.0)).b, 1.0);
        return mix(ga, gb, m);
    }
    if (effectId == 9) {
        // Wavy wipe: the edge ripples as it crosses.
        float wave = sin(uv.y * 18.0 + p * 10.0) * waveAmplitude * sin(p * PI);
        return mix(a, b, sweep(clamp(uv.x + wave, 0.0, 1.0), p, softness));
    }
    if (effectId == 10) {
        // Cross warp: both pictures stretch towards each other.
        float x = smoothstep(0.0, 1.0, p * 2.0 + uv.x - 1.0);
        vec4 wa = texture(texA, (uv - 0.5) * (1.0 - x) + 0.5);
        vec4 wb = texture(texB, (uv - 0.5) * x + 0.5);
        return mix(wa, wb, x);
    }
    if (effectId == 11) {
        // Burning: noise burns through with a glowing rim.
        vec2 q = uv * vec2(aspect, 1.0) * noiseScale;
        float field = clamp(fbm(q) * 0.7 + (1.0 - uv.y) * 0.3, 0.0, 1.0);
        float m = sweep(field, p, softness + 0.02);
        float rim = m * (1.0 - m) * 4.0;
        vec4 fire = vec4(1.0, 0.45, 0.05, 1.0) * rim * 1.5;
        return mix(a, b, m) + fire * (1.0 - step(0.999, m));
    }
    if (effectId == 12) {
        // Pixellated: blocks grow to blockSizePx at the midpoint and shrink again.
        float size = max(1.0, blockSizePx * sin(p * PI));
        vec2 cells = screenSize / size;
        vec2 puv = (floor(uv * cells) + 0.5) / cells;
        return mix(texture(texA, puv), texture(texB, puv), smoothstep(0.3, 0.7, p));
    }
    if (effectId == 13) {
        // Radial wipe: a clock hand sweeps round from the top.
        vec2 d = rotate((uv - 0.5) * vec2(aspect, 1.0), -rotationDeg);
        float angle = (atan(d.x, d.y) + PI) / (2.0 * PI);
        return mix(a, b, sweep(angle, p, softness));
    }
    if (effectId == 14) {
        // Dots: a grid of dots grows from the centre until it covers the screen.
        vec2 g = uv * vec2(aspect, 1.0) * dotFrequency / 20.0;
        float d = length(fract(g) - 0.5) * 1.4142;
        float centre = length((uv - 0.5) * vec2(aspect, 1.0)) / max(length(vec2(aspect, 1.0)) * 0.5, 1e-4);
        float grow = pow(clamp(p * 2.0 - centre * (1.0 - p), 0.0, 1.0), max(dotPower, 0.01) / 10.0);
        return mix(a, b, 1.0 - step(grow, d));
    }
    return mix(a, b, p);
}

void main() {
    float delay = clamp(startDelay, 0.0, 0.999);
    float p = clamp((progress - delay) / (1.0 - delay), 0.0, 1.0);
    if (p <= 0.0) {
        fragColor = texture(texA, vUV);
    } else if (p >= 1.0) {
        fragColor = texture(texB, vUV);
    } else {
        fragColor = clamp(mixMode(vUV, p), 0.0, 1.0);
    }
}
