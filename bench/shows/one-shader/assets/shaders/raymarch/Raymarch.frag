// The frame-overhead benchmark's shader: a small sphere-traced scene (a twisting torus over a
// checkered floor, one light), costly enough that drawing it dominates a frame the way a real
// effect does. Uses iTime and iResolution only.
mat2 rotation(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, -s, s, c);
}

float scene(vec3 p) {
    vec3 q = p - vec3(0.0, 1.0, 0.0);
    q.xz *= rotation(iTime * 0.7);
    q.xy *= rotation(0.6 + 0.3 * sin(iTime));
    q.xz *= rotation(q.y * 0.8);
    vec2 ring = vec2(length(q.xz) - 0.9, q.y);
    float torus = length(ring) - 0.28;
    float floorPlane = p.y + 0.2;
    return min(torus, floorPlane);
}

// Four samples on a tetrahedron rather than six on the axes.
vec3 normalAt(vec3 p) {
    const vec2 k = vec2(1.0, -1.0) * 0.001;
    return normalize(k.xyy * scene(p + k.xyy) + k.yyx * scene(p + k.yyx) +
                     k.yxy * scene(p + k.yxy) + k.xxx * scene(p + k.xxx));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    vec2 uv = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
    vec3 eye = vec3(3.2 * sin(iTime * 0.2), 1.6, 3.2 * cos(iTime * 0.2));
    vec3 forward = normalize(vec3(0.0, 0.8, 0.0) - eye);
    vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(right, forward);
    vec3 dir = normalize(uv.x * right + uv.y * up + 1.6 * forward);

    float t = 0.0;
    bool hit = false;
    for (int i = 0; i < 40; i++) {
        float d = scene(eye + dir * t);
        if (d < 0.001) {
            hit = true;
            break;
        }
        t += d;
        if (t > 20.0) break;
    }

    vec3 sky = mix(vec3(0.05, 0.06, 0.12), vec3(0.35, 0.3, 0.55), clamp(uv.y + 0.5, 0.0, 1.0));
    vec3 color = sky;
    if (hit) {
        vec3 p = eye + dir * t;
        vec3 n = normalAt(p);
        vec3 toLight = normalize(vec3(0.6, 0.9, 0.4));
        float diffuse = max(dot(n, toLight), 0.0);
        float checker = mod(floor(p.x * 2.0) + floor(p.z * 2.0), 2.0);
        vec3 albedo = p.y < -0.19 ? mix(vec3(0.2), vec3(0.7), checker)
                                  : 0.5 + 0.5 * cos(iTime + p.y * 3.0 + vec3(0.0, 2.0, 4.0));
        float rim = pow(1.0 - max(dot(n, -dir), 0.0), 3.0);
        color = albedo * (0.15 + 0.85 * diffuse) + 0.25 * rim;
        color = mix(color, sky, 1.0 - exp(-0.02 * t * t));
    }
    fragColor = vec4(pow(color, vec3(0.4545)), 1.0);
}
