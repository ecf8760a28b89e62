#version 330 core
// The feedback pass of "trails": last frame's picture (channel 1) is read back slightly zoomed,
// turned and swirled, faded a little, and three comets are drawn on top. Their past positions
// therefore stream outwards as ribbons of light.
// The rates below are per 1/60 s; the pass scales them by the average frame step (iTime/iFrame)
// and draws each comet as the stretch it covered since the last frame, so the look holds at any
// frame rate.
//   uSwirl   turn of the feedback, in radians (default 0.012)
//   uZoom    shrink of the feedback (default 0.985)
//   uFade    fraction of the light kept (default 0.985)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform int iFrame;
uniform sampler2D iChannel1;
uniform float uSwirl;
uniform float uZoom;
uniform float uFade;

const int COMETS = 5;

void main() {
    float swirl = (uSwirl == 0.0) ? 0.012 : uSwirl;
    float zoom = (uZoom == 0.0) ? 0.985 : uZoom;
    float fade = (uFade == 0.0) ? 0.985 : uFade;
    float t = iTime;
    float frames = clamp(iTime / float(max(iFrame, 1)) * 60.0, 0.25, 12.0);
    float dt = frames / 60.0;
    float aspect = iResolution.x / iResolution.y;

    // Where this pixel's light was one frame ago.
    vec2 c = (vUV - 0.5) * vec2(aspect, 1.0);
    float a = swirl * frames * (1.0 + 0.5 * sin(t * 0.4));
    float shrink = pow(zoom, frames);
    vec2 back = mat2(cos(a), sin(a), -sin(a), cos(a)) * c * shrink;
    back += 0.002 * vec2(sin(c.y * 9.0 + t), cos(c.x * 9.0 - t));
    vec2 uv = back / vec2(aspect, 1.0) + 0.5;
    // Both buffers start undefined: ignore the feedback for the first frames.
    vec3 prev = (iFrame > 2) ? texture(iChannel1, uv).rgb : vec3(0.0);
    // Fade multiplicatively and by a small step, so 8-bit light really reaches black.
    vec3 col = max(prev * pow(fade, frames) - 1.5 / 255.0, 0.0);

    for (int i = 0; i < COMETS; ++i) {
        float fi = float(i);
        float rate = 0.7 + 0.19 * fi;
        float s = t * rate + fi * 2.1;
        float s0 = (t - dt) * rate + fi * 2.1;
        vec2 pos = vec2(0.62 * sin(s * 1.3 + fi), 0.34 * sin(s * 1.7 + fi * 0.7));
        vec2 last = vec2(0.62 * sin(s0 * 1.3 + fi), 0.34 * sin(s0 * 1.7 + fi * 0.7));
        // Where last frame's head has been carried by the feedback, so the new stretch joins it.
        last = mat2(cos(a), -sin(a), sin(a), cos(a)) * last / shrink;
        // Distance to the stretch from last frame's position to this one.
        vec2 seg = pos - last;
        float h = clamp(dot(c - last, seg) / max(dot(seg, seg), 1e-6), 0.0, 1.0);
        float d = length(c - last - seg * h);
        vec3 hue = 0.5 + 0.5 * cos(6.2831853 * (t * 0.05 + fi / 5.0) + vec3(0.0, 2.1, 4.2));
        col += hue * (0.0002 / (d * d + 0.0001));
    }
    fragColor = vec4(min(col, 1.0), 1.0);
}
