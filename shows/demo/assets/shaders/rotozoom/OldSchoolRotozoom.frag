#version 330 core
// The old-school rotozoomer: the picture on channel 0 tiled over an endless plane that spins,
// breathes in and out and ripples, lit by copper bars rolling up the screen.
//   uSpin    turns per second of the plane (default 0.06)
//   uZoom    average number of tiles across the screen height (default 1.4)
//   uWobble  strength of the sine ripple (default 0.08)
//   uCopper  strength of the rolling copper bars (0..1)
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;
uniform sampler2D iChannel0;
uniform float uSpin;
uniform float uZoom;
uniform float uWobble;
uniform float uCopper;

const float TAU = 6.2831853;

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float spin = (uSpin == 0.0) ? 0.06 : uSpin;
    float zoom = (uZoom == 0.0) ? 1.4 : uZoom;
    float wobble = (uWobble == 0.0) ? 0.08 : uWobble;
    float t = iTime;

    float angle = TAU * spin * t + 0.6 * sin(t * 0.37);
    float scale = zoom * (1.0 + 0.35 * sin(t * 0.5));
    mat2 rot = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 q = rot * p * scale;
    q += wobble * vec2(sin(p.y * 7.0 + t * 2.1), sin(p.x * 6.0 - t * 1.7));
    q += vec2(t * 0.21, t * 0.13);

    vec3 col = texture(iChannel0, fract(q)).rgb;

    // Copper bars: bands of tinted light sliding up the screen.
    float y = gl_FragCoord.y / iResolution.y;
    float bars = pow(0.5 + 0.5 * sin(y * 18.0 - t * 3.0), 8.0);
    vec3 copper = 0.5 + 0.5 * cos(TAU * (y * 0.7 + t * 0.1) + vec3(0.0, 2.1, 4.2));
    col = mix(col, col * 0.55 + copper * 0.6, bars * uCopper);

    // Darken towards the corners, as on a monitor of the time.
    col *= 1.0 - 0.35 * dot(p, p);
    fragColor = vec4(col, uAlpha);
}
