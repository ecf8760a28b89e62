#version 330 core
// RGB split: the three colour channels of the picture on channel 0 fly apart from the centre
// on the beat, with a shudder of horizontal slices.
//   uAmount  largest split, in fractions of the screen width (default 0.02)
//   uBeat    pulses per second (default 2)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uAmount;
uniform float uBeat;

float hash11(float p) {
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}

void main() {
    vec2 uv = vUV;
    float amount = (uAmount == 0.0) ? 0.02 : uAmount;
    float beat = (uBeat == 0.0) ? 2.0 : uBeat;
    float phase = fract(iTime * beat);
    float pulse = exp(-phase * 6.0);

    // Slices of the screen shudder sideways with the pulse.
    float slice = floor(uv.y * 18.0);
    uv.x += (hash11(slice + floor(iTime * beat) * 13.0) - 0.5) * 0.03 * pulse;

    vec2 dir = uv - 0.5;
    vec2 off = dir * amount * (0.3 + 2.5 * pulse);
    vec3 col;
    col.r = texture(iChannel0, uv + off).r;
    col.g = texture(iChannel0, uv).g;
    col.b = texture(iChannel0, uv - off).b;
    col *= 1.0 + 0.25 * pulse;
    fragColor = vec4(col, uAlpha);
}
