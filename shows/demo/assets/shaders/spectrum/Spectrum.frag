// Music scope overlay, written in the shader-toy form: the "#music" channel on iChannel0 drives
// a row of spectrum bars along the bottom and a waveform trace across the middle.
//   uGain   scales the bars' height
//   uFlash  0..1, brightens everything (driven by a params track on the beat)
//   uTint   colour of the bars; the trace is white
uniform float uGain;
uniform float uFlash;
uniform vec3 uTint;

const float BARS = 48.0;

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float gain = uGain == 0.0 ? 1.0 : uGain;
    vec3 tint = uTint == vec3(0.0) ? vec3(1.0, 0.35, 0.2) : uTint;

    // Bars: each averages a few bins of the lower half of the spectrum (where music lives).
    float bar = floor(uv.x * BARS);
    float level = 0.0;
    for (int i = 0; i < 4; ++i) {
        float x = (bar * 4.0 + float(i) + 0.5) / (BARS * 8.0);
        level += texture(iChannel0, vec2(x, 0.25)).r;
    }
    // Cubed, so quiet bins sink and the loud ones stand out.
    level = pow(level * 0.25, 3.0) * gain * 0.6;
    float inBar = step(0.12, fract(uv.x * BARS)) * step(uv.y, level);
    float barLight = inBar * (0.35 + 0.65 * uv.y / max(level, 1e-3));

    // Trace: the waveform around the middle line, drawn as a thin glowing line.
    float wave = texture(iChannel0, vec2(uv.x, 0.75)).r - 0.5;
    float d = abs(uv.y - (0.5 + wave * 0.6)) * iResolution.y;
    float trace = exp(-d * 0.3) * 0.7;

    vec3 colour = tint * barLight + vec3(trace) + tint * uFlash * 0.25;
    float light = clamp(max(barLight, trace) + uFlash * 0.25, 0.0, 1.0);
    fragColor = vec4(colour * (1.0 + uFlash), light);
}
