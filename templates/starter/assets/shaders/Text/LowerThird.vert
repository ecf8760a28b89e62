#version 330 core
// Lower third and credit roll: CPU-built vertices in pixels from the top-left corner
// (y downwards), solid rectangles (mode 0) and font glyphs (mode 1) in one list.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in float aAlpha;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aMode;

uniform vec2 iResolution;

out vec2 vUV;
out float vAlpha;
out vec4 vColor;
flat out float vMode;

void main() {
    vec2 ndc = vec2(aPos.x / iResolution.x * 2.0 - 1.0, 1.0 - aPos.y / iResolution.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vUV = aUV;
    vAlpha = aAlpha;
    vColor = aColor;
    vMode = aMode;
}
