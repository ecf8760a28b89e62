// Bands that move and change colour every frame, so every frame of the video differs and its
// codec has real work to do.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    float wave = sin(20.0 * uv.x + 6.0 * iTime) * cos(13.0 * uv.y - 4.0 * iTime);
    fragColor = vec4(0.5 + 0.5 * wave, fract(uv.y + iTime * 0.3), fract(uv.x * 3.0 - iTime), 1.0);
}
