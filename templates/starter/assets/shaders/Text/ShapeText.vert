#version 330 core
// Shape text: the unit quad placed into uRect (pixels, y downwards) and rotated by uRotation
// about the rectangle's centre. Texture coordinates address the mask with (0, 0) at the
// drawing's top-left.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;

uniform vec2 iResolution;
uniform vec4 uRect;
uniform float uRotation;

out vec2 vUV;

void main() {
    vec2 size = uRect.zw;
    vec2 centre = uRect.xy + size * 0.5;
    vec2 local = (aPos - 0.5) * size;
    float c = cos(uRotation);
    float s = sin(uRotation);
    vec2 p = centre + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
    gl_Position = vec4(p.x / iResolution.x * 2.0 - 1.0, 1.0 - p.y / iResolution.y * 2.0, 0.0, 1.0);
    vUV = aUV;
}
