#version 330 core
// Mode 0: the vertex colour. Mode 1: the font atlas sample tinted by the vertex colour.
// Opacity = vertex alpha x colour alpha (x sample alpha for glyphs) x uAlpha.
in vec2 vUV;
in float vAlpha;
in vec4 vColor;
flat in float vMode;

uniform sampler2D uFontTexture;
uniform float uAlpha;

out vec4 fragColor;

void main() {
    if (vMode < 0.5) {
        fragColor = vec4(vColor.rgb, vAlpha * vColor.a * uAlpha);
        return;
    }
    vec4 glyph = texture(uFontTexture, vUV);
    fragColor = vec4(glyph.rgb * vColor.rgb, vAlpha * vColor.a * glyph.a * uAlpha);
}
