#version 330 core
// A first effect: soft colour bands drifting across the screen.
//   uSpeed  how fast the bands move (from the "params" of the entry in config.json)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uSpeed;

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float bands = sin(p.x * 6.0 + iTime * uSpeed) + sin(length(p) * 10.0 - iTime * uSpeed);
    vec3 col = 0.5 + 0.5 * cos(bands + vec3(0.0, 2.0, 4.0));
    fragColor = vec4(col * 0.45, 1.0);
}
