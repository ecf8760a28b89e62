#version 330 core
// A worn VHS tape playing the picture on channel 0: lines wobble sideways, a tracking band
// rolls down the screen, the colour bleeds to the right and snow crawls over it all.
//   uAmount  how worn the tape is, 0..1 (default 0.7)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uAmount;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

void main() {
    vec2 uv = vUV;
    float amount = (uAmount == 0.0) ? 0.7 : uAmount;
    float t = iTime;

    // The tracking band: a strip that drifts down and tears the lines inside it.
    float bandPos = fract(t * 0.13);
    float band = 1.0 - smoothstep(0.0, 0.06, abs(uv.y - (1.0 - bandPos)));
    float line = floor(uv.y * iResolution.y);
    float jitter = (hash12(vec2(line, floor(t * 30.0))) - 0.5) * 0.004;
    float wobble = sin(uv.y * 40.0 + t * 6.0) * 0.0015 + jitter;
    uv.x += (wobble + band * (hash12(vec2(line, t)) - 0.5) * 0.06) * amount;

    // Luma sharp, chroma smeared to the right.
    vec3 sharp = texture(iChannel0, uv).rgb;
    vec3 smear = texture(iChannel0, uv - vec2(0.008 * amount, 0.0)).rgb;
    float luma = dot(sharp, vec3(0.299, 0.587, 0.114));
    vec3 chroma = smear - dot(smear, vec3(0.299, 0.587, 0.114));
    vec3 col = luma + chroma * 1.1;

    // Snow inside the band and a few stray specks elsewhere, then a slightly crushed, warm tape
    // look.
    float snow = hash12(gl_FragCoord.xy + fract(t * 37.0) * 500.0);
    col += (snow - 0.5) * 0.6 * band * amount + step(0.998, snow) * 0.5 * amount;
    col = mix(col, col * vec3(1.05, 0.95, 1.1), 0.5 * amount);
    col *= 0.92 + 0.08 * sin(gl_FragCoord.y * 1.5708);
    fragColor = vec4(clamp(col, 0.0, 1.0), uAlpha);
}
