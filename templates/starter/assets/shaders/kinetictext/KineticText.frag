#version 330 core
// uRenderMode 0: the glyph from the colour atlas, its alpha scaled by the vertex alpha and uAlpha.
// uRenderMode 1: a soft halo in uGlowColor around the glyph's ink, sampled on two rings of
// uGlowRadius texels (uTextureTexelSize is one texel) and scaled by uGlowIntensity.
// Blending multiplies the colour by the alpha, so only the alpha is scaled here.
in vec2 vUV;
in float vAlpha;
out vec4 FragColor;

uniform sampler2D uFontTexture;
uniform float uAlpha;
uniform vec2 uTextureTexelSize;
uniform int uRenderMode;
uniform vec3 uGlowColor;
uniform float uGlowIntensity;
uniform float uGlowRadius;

void main() {
    if (uRenderMode == 1) {
        float ink = 0.0;
        for (int ring = 1; ring <= 2; ++ring) {
            float radius = uGlowRadius * float(ring) * 0.5;
            for (int k = 0; k < 8; ++k) {
                float angle = float(k) * 0.78539816;
                vec2 offset = vec2(cos(angle), sin(angle)) * radius * uTextureTexelSize;
                ink += texture(uFontTexture, vUV + offset).a;
            }
        }
        float halo = clamp(ink / 16.0 * uGlowIntensity, 0.0, 1.0);
        FragColor = vec4(uGlowColor, halo * vAlpha * uAlpha);
        return;
    }
    vec4 glyph = texture(uFontTexture, vUV);
    FragColor = vec4(glyph.rgb, glyph.a * vAlpha * uAlpha);
}
