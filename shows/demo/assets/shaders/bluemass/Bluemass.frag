#version 330 core
// Blue mass: drifting through the hollows of a blue gyroid rock whose skin is split by glowing
// cracks, with a fire burning somewhere far behind it.
// The rock is a gyroid shell marched with long strides; the surface normal comes from the
// gyroid's own gradient, so shading costs no extra samples.
//
// Every look control is a uniform with a tuned value supplied by the player:
//   uMaxSteps              march steps of the full-quality look; this shader takes one stride
//                          for every STEP_STRIDE of them
//   uMaxDistance, uSurfaceDistance  give-up distance and hit tolerance of the march
//   uTwistAmount           twist of space round the direction of travel
//   uFlowSpeed             speed of travel
//   uYOffset               vertical offset of the rock
//   uGyroidScale1/2        the rock's gyroid and the finer gyroid carved into its skin
//   uGyroidThickness       thickness of the rock's shell
//   uGyroidBias1/2         iso-levels of the two gyroids
//   uSubtractStrength      how deeply the fine gyroid carves the shading
//   uDistanceScale         stride safety factor (a gyroid is not an exact distance)
//   uNormalEpsilon         probe distance of the occlusion sample off the surface
//   uCameraOrbitSpeed, uCameraPitchAmount, uCameraRollOffset  how the view swings
//   uCameraDistance, uFocalLength  the camera
//   uBackgroundIntensity   brightness of the fire behind
//   uFlameFrequency1/2/3   the fire's ripples across, up and in time
//   uFogNear, uFogFar      fog range
//   uSurfaceContrast       contrast of the diffuse light
//   uMaskWidth             softness of the crack edges
//   uCrackBaseWidth, uCrackNormalWidth  crack width, and its widening on steep faces
//   uCrackScale1/2, uCrackSpeed1/2  the two fields whose meeting makes the cracks, and their drift
//   uCrackIntensity, uCrackPulse  crack glow and its pulse rate
//   uGlowScale, uGlowSpeed  the slow glow that wanders over the rock
//   uHeightGlowDepth       how far the glow from below reaches up
//   uBlueColor, uHeightColor  colour of the rock and of the glow from below
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;

uniform int uMaxSteps;
uniform float uMaxDistance;
uniform float uSurfaceDistance;
uniform float uTwistAmount;
uniform float uFlowSpeed;
uniform float uYOffset;
uniform float uGyroidScale1;
uniform float uGyroidScale2;
uniform float uGyroidThickness;
uniform float uGyroidBias1;
uniform float uGyroidBias2;
uniform float uSubtractStrength;
uniform float uDistanceScale;
uniform float uNormalEpsilon;
uniform float uCameraOrbitSpeed;
uniform float uCameraPitchAmount;
uniform float uCameraRollOffset;
uniform float uCameraDistance;
uniform float uFocalLength;
uniform float uBackgroundIntensity;
uniform float uFlameFrequency1;
uniform float uFlameFrequency2;
uniform float uFlameFrequency3;
uniform float uFogNear;
uniform float uFogFar;
uniform float uSurfaceContrast;
uniform float uMaskWidth;
uniform float uCrackBaseWidth;
uniform float uCrackNormalWidth;
uniform float uCrackScale1;
uniform float uCrackScale2;
uniform float uCrackSpeed1;
uniform float uCrackSpeed2;
uniform float uCrackIntensity;
uniform float uCrackPulse;
uniform float uGlowScale;
uniform float uGlowSpeed;
uniform float uHeightGlowDepth;
uniform vec3 uBlueColor;
uniform vec3 uHeightColor;

const int STEP_STRIDE = 12;
const int MAX_STRIDES = 12;
// The world is scaled down so the tuned gyroid frequencies give rooms a few units wide.
const float WORLD = 0.45;

vec3 twistSpace(vec3 p) {
    float a = p.z * uTwistAmount;
    p.xy = mat2(cos(a), sin(a), -sin(a), cos(a)) * p.xy;
    p.y += uYOffset;
    return p;
}

// Distance to the rock's shell, with the gradient of the gyroid for the normal.
float rock(vec3 p, out vec3 grad) {
    vec3 q = p * uGyroidScale1 * WORLD;
    vec3 s = sin(q);
    vec3 c = cos(q.yzx);
    float g = dot(s, c);
    vec3 cq = cos(q);
    vec3 sq = sin(q.yzx);
    // d/dx of sin(x)cos(y) + sin(y)cos(z) + sin(z)cos(x), and so on round the axes.
    grad = cq * c - s.zxy * sq.zxy;
    // Solid where the gyroid rises above its iso-level; halved for the gradient's steepness.
    return (uGyroidBias1 * 0.5 - uGyroidThickness * 4.0 - g) / (uGyroidScale1 * WORLD * 2.0);
}

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float t = iTime;

    // The camera flies along z, swinging round and nodding.
    float yaw = sin(t * uCameraOrbitSpeed) * 0.35;
    float pitch = sin(t * uCameraOrbitSpeed * 0.7) * uCameraPitchAmount * 0.15;
    float roll = uCameraRollOffset + sin(t * uCameraOrbitSpeed * 1.3) * 0.2;
    vec3 rd = normalize(vec3(p, uFocalLength));
    rd.xy *= mat2(cos(roll), sin(roll), -sin(roll), cos(roll));
    rd.yz *= mat2(cos(pitch), sin(pitch), -sin(pitch), cos(pitch));
    rd.xz *= mat2(cos(yaw), sin(yaw), -sin(yaw), cos(yaw));
    // Fly along the line where the gyroid stays at its lowest, so the camera never enters the
    // rock: untwist that line's position back into world space.
    float z = t * uFlowSpeed * 8.0;
    vec2 lane = vec2(-1.5707963 / (uGyroidScale1 * WORLD), -uYOffset);
    float a = -z * uTwistAmount;
    lane = mat2(cos(a), sin(a), -sin(a), cos(a)) * lane;
    vec3 ro = vec3(lane, z) + rd * uCameraDistance;

    int strides = clamp(uMaxSteps / STEP_STRIDE, 1, MAX_STRIDES);
    float dist = 0.0;
    float d = 1.0;
    vec3 grad = vec3(0.0, 1.0, 0.0);
    for (int i = 0; i < MAX_STRIDES; ++i) {
        if (i >= strides) break;
        d = rock(twistSpace(ro + rd * dist), grad);
        if (d < uSurfaceDistance || dist > uMaxDistance * 0.1) break;
        dist += d * uDistanceScale * 1.5;
    }
    // Strides that ran out close to the rock still count as reaching it.
    bool hit = d < 0.06 && dist < uMaxDistance * 0.1;

    // Behind everything: a fire of rippling sine flames.
    vec2 f = rd.xy / max(rd.z, 0.2);
    float flame = sin(f.x * uFlameFrequency1 * 0.3 + sin(f.y * uFlameFrequency2 * 0.3 - t * 2.0)) *
                  0.5 + 0.5;
    flame *= 1.0 - smoothstep(-0.6, 0.8, f.y + 0.3 * sin(t * uFlameFrequency3 * 0.2 + f.x * 2.0));
    vec3 background = mix(uHeightColor, vec3(0.6, 0.9, 1.0), flame) * flame * flame *
                      uBackgroundIntensity * 0.3 + uBlueColor * (0.02 + 0.35 * exp(-dot(f, f) * 3.0));

    vec3 col = background;
    if (hit) {
        vec3 pos = twistSpace(ro + rd * dist);
        vec3 n = normalize(grad + 1e-5);
        if (dot(n, rd) > 0.0) n = -n;

        // The finer gyroid carves grooves into the shading.
        vec3 q2 = pos * uGyroidScale2 * WORLD;
        float g2 = dot(sin(q2), cos(q2.zxy)) - uGyroidBias2;
        float carve = 1.0 - uSubtractStrength * 0.3 * (1.0 - smoothstep(0.0, 0.4, abs(g2)));

        vec3 L = normalize(vec3(-0.4, 0.8, -0.3));
        float diff = pow(0.5 + 0.5 * dot(n, L), uSurfaceContrast);
        vec3 probeGrad;
        float occl = clamp(rock(pos + n * uNormalEpsilon * 10.0, probeGrad) /
                               (uNormalEpsilon * 10.0), 0.0, 1.0);
        col = uBlueColor * (0.02 + 0.55 * diff) * carve * (0.3 + 0.7 * occl);

        // Cracks: where two drifting sine fields cross zero together.
        vec3 c1 = sin(pos * uCrackScale1 * WORLD * 2.0 + t * uCrackSpeed1);
        vec3 c2 = cos(pos.yzx * uCrackScale2 * WORLD * 2.0 - t * uCrackSpeed2);
        float field = abs(dot(c1, c2));
        float width = max(uCrackBaseWidth + uCrackNormalWidth * (1.0 - abs(n.y)) * 1.5, 0.0) + 0.01;
        float crack = 1.0 - smoothstep(width, width + uMaskWidth * 0.4, field);
        float pulse = 0.6 + 0.4 * sin(t * uCrackPulse + pos.z);
        // A white-hot core inside a wider blue halo.
        float halo = exp(-field / (width + uMaskWidth) * 4.0);
        col += mix(uHeightColor, vec3(0.7, 0.95, 1.0), 0.5) * crack * pulse * uCrackIntensity * 0.15;
        col += uHeightColor * halo * pulse * uCrackIntensity * 0.03;

        // A slow glow wandering over the rock, and light rising from below.
        float wander = 0.5 + 0.5 * sin(dot(pos, vec3(1.0, 0.7, 0.4)) * uGlowScale * 0.5 + t * uGlowSpeed);
        col += uBlueColor * wander * wander * wander * 0.35;
        col += uHeightColor * exp(-max(pos.y + uHeightGlowDepth, 0.0)) * 0.4;
        // Edges turned away from the viewer catch a cold rim light.
        col += mix(uBlueColor, vec3(0.8, 0.95, 1.0), 0.4) * pow(1.0 - abs(dot(n, rd)), 4.0) * 0.7;

        float fog = smoothstep(uFogNear, uFogFar, dist);
        col = mix(col, background, fog);
    }
    col = col / (1.0 + col);
    col = pow(col, vec3(0.8));
    fragColor = vec4(col, uAlpha);
}
