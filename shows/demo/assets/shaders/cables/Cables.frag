#version 330 core
// Cables: a bundle of glossy cables braided round a glowing red core, spinning and breathing,
// and now and then fanning out before they pull tight again.
// The cables are traced analytically: at each pixel's height every cable is a tube around a point
// of its helix, so the view ray meets it in a circle test instead of a long distance march. A few
// march samples gather the haze round the core.
//
// Every look control is a uniform with a tuned value supplied by the player:
//   uCableCount                  number of cables (up to MAX_CABLES)
//   uMaxSteps                    march steps of the full-quality haze; this shader takes one
//                                sample for every HAZE_STRIDE of them
//   uTransitionDelay/Period/Amount  the fan-out: starts after the delay, repeats every period,
//                                opens by the amount
//   uTwistSpeed                  turns per second of the whole bundle
//   uYRepeat, uAngleMultiplier   the braid: uAngleMultiplier radians of twist per uYRepeat units
//   uCableRadius                 radius of the bundle
//   uCableThickness              tube radius, as a fraction of the bundle radius
//   uRadiusBase, uRadiusVariance orbit of each cable: base plus a per-cable variation
//   uPulseAmount                 breathing of the orbits
//   uMarchScale                  length of a haze step, in bundle radii
//   uMaxDistance                 where the fog is complete
//   uCameraDistance, uFocalLength  the camera
//   uWarmColor, uCoolColor, uCoolIntensity  key light and rim light
//   uAccentColor, uAccentPower   the core's light and how tightly it falls off
//   uDiffusePower, uSpecularPower, uSpecularIntensity  the cable surface
//   uAoStrength, uAoIntensity    darkening of the faces turned towards the crowded core
//   uFogDensity                  fog
//   uGamma                       output gamma
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;

uniform int uCableCount;
uniform int uMaxSteps;
uniform float uTransitionDelay;
uniform float uTransitionPeriod;
uniform float uTransitionAmount;
uniform float uTwistSpeed;
uniform float uYRepeat;
uniform float uAngleMultiplier;
uniform float uCableRadius;
uniform float uCableThickness;
uniform float uRadiusBase;
uniform float uRadiusVariance;
uniform float uPulseAmount;
uniform float uMarchScale;
uniform float uMaxDistance;
uniform float uCameraDistance;
uniform float uFocalLength;
uniform vec3 uWarmColor;
uniform vec3 uCoolColor;
uniform float uCoolIntensity;
uniform vec3 uAccentColor;
uniform float uAccentPower;
uniform float uDiffusePower;
uniform float uSpecularPower;
uniform float uSpecularIntensity;
uniform float uAoStrength;
uniform float uAoIntensity;
uniform float uFogDensity;
uniform float uGamma;

const int MAX_CABLES = 16;
const int HAZE_STRIDE = 16;
const int MAX_HAZE = 12;
const float TAU = 6.2831853;

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float t = iTime;
    vec3 ro = vec3(0.0, 0.0, -uCameraDistance);
    vec3 rd = normalize(vec3(p, uFocalLength));

    // The fan-out: a smooth swell once per period after the delay.
    float cycle = max(t - uTransitionDelay, 0.0) / max(uTransitionPeriod, 0.01);
    float fan = uTransitionAmount * (0.5 - 0.5 * cos(TAU * cycle));
    // Height of the bundle seen at this pixel (on the plane through the axis).
    float y = rd.y / rd.z * uCameraDistance;
    float twist = t * uTwistSpeed * TAU + y * uAngleMultiplier / max(uYRepeat, 0.01) * 0.3 * (1.0 + fan);
    float pulse = 1.0 + uPulseAmount * sin(t * 2.0);
    float tube = uCableThickness * uCableRadius;

    int count = clamp(uCableCount, 1, MAX_CABLES);
    float stepAngle = TAU / float(count);
    vec2 dir = vec2(cos(twist), sin(twist));
    mat2 turn = mat2(cos(stepAngle), sin(stepAngle), -sin(stepAngle), cos(stepAngle));
    // Per-cable orbit variation: a second rotation at an unrelated rate.
    vec2 vary = vec2(cos(t * 0.7), sin(t * 0.7));
    mat2 varyTurn = mat2(cos(2.4), sin(2.4), -sin(2.4), cos(2.4));

    vec2 o = ro.xz;
    vec2 d = rd.xz;
    float a = dot(d, d);
    float best = 1e9;
    vec2 bestCentre = vec2(0.0);
    float bestIndex = 0.0;
    for (int i = 0; i < MAX_CABLES; ++i) {
        if (i >= count) break;
        float orbit = uCableRadius * (uRadiusBase + uRadiusVariance * vary.x) * pulse *
                      (1.0 + fan * 0.6 * abs(y) / uCableRadius);
        vec2 c = dir * orbit;
        vec2 oc = o - c;
        float b = dot(oc, d);
        float disc = b * b - a * (dot(oc, oc) - tube * tube);
        if (disc > 0.0) {
            float hit = (-b - sqrt(disc)) / a;
            if (hit > 0.0 && hit < best) {
                best = hit;
                bestCentre = c;
                bestIndex = float(i);
            }
        }
        dir = turn * dir;
        vary = varyTurn * vary;
    }

    vec3 L = normalize(vec3(0.6, 0.7, -0.5));
    // Haze round the core: a few samples through the bundle, each lit by the core.
    int samples = clamp(uMaxSteps / HAZE_STRIDE, 1, MAX_HAZE);
    float stepLen = uMarchScale * uCableRadius * 4.0 / float(samples);
    float tEnd = min(best, uMaxDistance);
    float haze = 0.0;
    float s = uCameraDistance - uCableRadius * 2.0;
    for (int i = 0; i < MAX_HAZE; ++i) {
        if (i >= samples || s > tEnd) break;
        vec3 q = ro + rd * s;
        float r = length(q.xz);
        haze += exp(-r * uAccentPower * 0.25) * (0.6 + 0.4 * sin(q.y * 3.0 - t * 5.0));
        s += stepLen;
    }
    haze *= stepLen;

    vec3 col = mix(vec3(0.0005, 0.0006, 0.001), uCoolColor * 0.004, smoothstep(-0.6, 0.6, p.y));
    float depth = uMaxDistance;
    if (best < 1e8) {
        vec3 pos = ro + rd * best;
        vec3 n = normalize(vec3(pos.x - bestCentre.x, 0.0, pos.z - bestCentre.y));
        // Tilt the normal along the braid so the highlight follows the twist.
        n = normalize(n + vec3(0.0, 0.35 * sin(twist + pos.y), 0.0));
        float diff = pow(0.5 + 0.5 * dot(n, L), uDiffusePower);
        float shine = pow(max(dot(reflect(rd, n), L), 0.0), uSpecularPower) * uSpecularIntensity;
        float rim = pow(1.0 - abs(dot(n, rd)), 3.0);
        vec2 inward = -normalize(bestCentre + 1e-4);
        float facing = max(dot(n.xz, inward), 0.0);
        float ao = 1.0 - uAoIntensity * facing * exp(-length(bestCentre) * uAoStrength * 0.02);
        float core = pow(facing, uAccentPower * 0.3) * 0.08;
        // Every third cable is sheathed in the cool colour.
        vec3 sheath = mod(bestIndex, 3.0) < 1.0 ? uCoolColor * 0.8 : uWarmColor;
        col = sheath * diff * ao + uCoolColor * uCoolIntensity * rim * 0.25;
        col += vec3(shine);
        col += uAccentColor * core;
        depth = best;
    }
    col += uAccentColor * haze * 0.01;
    // The core's glow behind the bundle.
    col += uAccentColor * 0.0015 * exp(-abs(p.x) * 5.0) * (0.7 + 0.3 * sin(p.y * 6.0 - t * 4.0));
    float fog = 1.0 - exp(-uFogDensity * depth * depth * 0.1);
    col = mix(col, uCoolColor * 0.003, clamp(fog, 0.0, 1.0));
    col = pow(max(col, 0.0), vec3(uGamma));
    fragColor = vec4(col, uAlpha);
}
