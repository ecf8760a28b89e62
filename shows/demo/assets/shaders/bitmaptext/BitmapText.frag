#version 330 core
// Draws a string in the seven-row bitmap font.
//   uTextTex   byte i of the text at texel i (i < uTextLength); a line feed (10) starts a new line
//   uGlyphTex  row k (0 = top) of the glyph of code c at texel c * 7 + k; bit 4 of a row is the
//              leftmost of the glyph's five columns
// uTextPos is the top-left corner of the text in pixels from the top-left of the viewport.
// One font pixel is uScale screen pixels; characters advance by 5 + uSpacing font pixels and
// lines by 7 * uLineSpacing font pixels. Inked pixels take uTextColor, all others uBgColor.
in vec2 vUV;
out vec4 FragColor;

uniform vec2 iResolution;
uniform isampler1D uTextTex;
uniform isampler1D uGlyphTex;
uniform int uTextLength;
uniform vec2 uTextPos;
uniform float uScale;
uniform float uSpacing;
uniform float uLineSpacing;
uniform vec4 uTextColor;
uniform vec4 uBgColor;
uniform float uAlpha;

const int GLYPH_COLUMNS = 5;
const int GLYPH_ROWS = 7;

// The character at (line, column) of the text, or -1 when there is none.
int charAt(int line, int column) {
    // That character sits at index line + column or later: pixels right of or below the text
    // end here instead of scanning the whole string.
    if (line + column >= uTextLength) return -1;
    int currentLine = 0;
    int currentColumn = 0;
    for (int i = 0; i < uTextLength; ++i) {
        int c = texelFetch(uTextTex, i, 0).r;
        if (c == 10) {
            if (currentLine == line) return -1;
            ++currentLine;
            currentColumn = 0;
            continue;
        }
        if (currentLine == line && currentColumn == column) return c;
        ++currentColumn;
    }
    return -1;
}

bool inked(int c, int row, int column) {
    int texel = c * GLYPH_ROWS + row;
    if (texel >= textureSize(uGlyphTex, 0)) return false;
    int bits = texelFetch(uGlyphTex, texel, 0).r;
    return ((bits >> (GLYPH_COLUMNS - 1 - column)) & 1) != 0;
}

void main() {
    vec4 color = uBgColor;
    vec2 pixel = vec2(gl_FragCoord.x, iResolution.y - gl_FragCoord.y);
    float advance = float(GLYPH_COLUMNS) + uSpacing;
    float lineHeight = float(GLYPH_ROWS) * uLineSpacing;
    if (uScale > 0.0 && advance > 0.0 && lineHeight > 0.0) {
        vec2 local = (pixel - uTextPos) / uScale;
        if (local.x >= 0.0 && local.y >= 0.0) {
            int line = int(floor(local.y / lineHeight));
            int column = int(floor(local.x / advance));
            vec2 inCell = local - vec2(float(column) * advance, float(line) * lineHeight);
            if (inCell.x < float(GLYPH_COLUMNS) && inCell.y < float(GLYPH_ROWS)) {
                int c = charAt(line, column);
                if (c >= 0 && inked(c, int(inCell.y), int(inCell.x))) color = uTextColor;
            }
        }
    }
    FragColor = vec4(color.rgb, color.a * uAlpha);
}
