#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform float iTime;
uniform vec3 iResolution;
uniform float uSteps;
void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    vec3 ro = vec3(0.0, 0.0, -3.0);
    vec3 rd = normalize(vec3(p, 1.5));
    float t = 0.0;
    int n = int(uSteps);
    for (int i = 0; i < n; ++i) {
        vec3 q = ro + rd * t;
        float a = q.y * 0.7 + iTime;
        q.xz = mat2(cos(a), -sin(a), sin(a), cos(a)) * q.xz;
        float ang = atan(q.z, q.x);
        float seg = 6.2831853 / 9.0;
        ang = mod(ang + seg * 0.5, seg) - seg * 0.5;
        vec2 c = length(q.xz) * vec2(cos(ang), sin(ang)) - vec2(1.0, 0.0);
        float d = length(c) - 0.2;
        t += d;
        if (d < 0.001 || t > 20.0) break;
    }
    fragColor = vec4(vec3(exp(-t * 0.2)), 1.0);
}
