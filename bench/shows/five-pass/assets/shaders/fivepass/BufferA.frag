// BufferA: a blur of the previous pass's picture (its own previous frame for BufferA) with a
// moving light, so every pass samples and writes every pixel.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = fragCoord / iResolution.xy;
    vec2 texel = 1.0 / iResolution.xy;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(iChannel0, uv + vec2(x, y) * texel).rgb;
    vec2 light = 0.5 + 0.35 * vec2(cos(iTime), sin(1.3 * iTime));
    float glow = 0.002 / (0.001 + dot(uv - light, uv - light));
    fragColor = vec4(sum / 9.0 * 0.98 + glow * vec3(0.9, 0.6, 0.3), 1.0);
}
