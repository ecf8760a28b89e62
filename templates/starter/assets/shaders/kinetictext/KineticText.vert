#version 330 core
// Glyph quads built on the CPU in pixels (origin top-left, y down).
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUV;
layout(location=2) in float aAlpha;
uniform vec2 iResolution;
out vec2 vUV;
out float vAlpha;
void main() {
    vec2 ndc = vec2(aPos.x / iResolution.x * 2.0 - 1.0, 1.0 - aPos.y / iResolution.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vUV = aUV;
    vAlpha = aAlpha;
}
