#version 330 core
// Cerulean dreams: a slow flight down a tunnel of turbulent blue gas with glassy bubbles
// drifting through it and a warm light far ahead. A short volumetric march gathers glow from the
// tunnel wall and from the bubble shells; the view is bent by turbulence before the march.
//
// Every look control is a uniform with a tuned value supplied by the player:
//   uIterations            march samples of the full-quality look; this shader takes one sample
//                          for every SAMPLE_STRIDE of them and weights each accordingly
//   uNoiseFreq1..4         frequencies of the wall's ripple: across x, across y, and two waves
//                          along the tunnel
//   uNoiseTimeScale        how fast the ripple and the turbulence flow
//   uTunnelRadius          thickness of the glowing wall layer
//   uTunnelMin             floor of the wall distance in the glow term (caps its brightness)
//   uTimeDepthSpeed        flight speed along the tunnel
//   uRotationSpeed         roll of the tunnel
//   uRotationPhaseY/Z      phase offsets that turn one cosine into a rotation matrix
//   uBubbleTimeScale       rise speed of the bubbles
//   uBubbleRadius          bubble size
//   uBubbleMin             floor of the shell distance in the glow term
//   uOctaveStart/End/Growth  the turbulence octaves: start, stop before end, multiply by growth
//   uWarpAmount            strength of the turbulence
//   uRadialRadius          radius of the tunnel
//   uRadialNegativeWeight  how slowly the march crosses the gas behind the wall
//   uStepBase, uStepDivisor, uSafeStepMin  step = max(base + |distance| / divisor, safe minimum)
//   uColorPhase            phase of the red, green and blue cosines of the palette
//   uColorBandScale, uColorPhaseScale  how fast the palette turns along the wall's ripple and
//                          with depth
//   uHighlightColor        colour of the bubble shells and of the light far ahead
//   uTunnelGlow, uBubbleGlow  brightness of the two glow sources
//   uExposure              tone-mapping divisor of the squared light
in vec2 vUV;
out vec4 fragColor;

uniform vec3 iResolution;
uniform float iTime;
uniform float uAlpha;

uniform float uIterations;
uniform float uNoiseFreq1;
uniform float uNoiseFreq2;
uniform float uNoiseFreq3;
uniform float uNoiseFreq4;
uniform float uNoiseTimeScale;
uniform float uTunnelRadius;
uniform float uTunnelMin;
uniform float uTimeDepthSpeed;
uniform float uRotationSpeed;
uniform float uRotationPhaseY;
uniform float uRotationPhaseZ;
uniform float uBubbleTimeScale;
uniform float uBubbleRadius;
uniform float uBubbleMin;
uniform float uOctaveStart;
uniform float uOctaveEnd;
uniform float uOctaveGrowth;
uniform float uWarpAmount;
uniform float uRadialRadius;
uniform float uRadialNegativeWeight;
uniform float uStepBase;
uniform float uStepDivisor;
uniform float uSafeStepMin;
uniform float uColorBandScale;
uniform vec4 uColorPhase;
uniform float uColorPhaseScale;
uniform vec4 uHighlightColor;
uniform float uTunnelGlow;
uniform float uBubbleGlow;
uniform float uExposure;

// One march sample here stands for this many samples of the full-quality march.
const float SAMPLE_STRIDE = 20.0;
const int MAX_SAMPLES = 12;
const int MAX_OCTAVES = 6;

void main() {
    vec2 p = (gl_FragCoord.xy - 0.5 * iResolution.xy) / iResolution.y;
    float flow = iTime * uNoiseTimeScale;

    // Turbulence bends the rays: each octave pushes the view direction along a rotated sine of
    // itself, so the whole tunnel seems seen through moving water.
    vec2 w = p;
    float d = max(uOctaveStart, 0.1);
    for (int o = 0; o < MAX_OCTAVES; ++o) {
        if (d >= uOctaveEnd) break;
        w += uWarpAmount * 0.12 * sin(w.yx * d * 0.7 + vec2(flow, -flow) * 2.0) / d * 3.0;
        d *= max(uOctaveGrowth, 1.01);
    }
    vec3 rd = normalize(vec3(w, 1.0));
    float roll = iTime * uRotationSpeed * 0.15;
    rd.xy *= mat2(cos(roll + vec4(0.0, uRotationPhaseY, uRotationPhaseZ, 0.0)));

    int samples = clamp(int(uIterations / SAMPLE_STRIDE), 1, MAX_SAMPLES);
    float weight = uIterations / float(samples) * 0.5;
    float travel = iTime * uTimeDepthSpeed;

    float z = 0.3;
    // The wall's glow is gathered as one brightness and a glow-weighted colour phase; the colour
    // bands are resolved once at the end.
    float wallLight = 0.0;
    float phase = 0.0;
    vec3 light = vec3(0.0);
    for (int i = 0; i < MAX_SAMPLES; ++i) {
        if (i >= samples) break;
        vec3 q = rd * z;
        q.z += travel;

        // The wall of the tunnel, rippled.
        float ripple = sin(q.x * uNoiseFreq1 * 0.5 + q.z * uNoiseFreq3 + flow) *
                       cos(q.y * uNoiseFreq2 * 0.5 - q.z * uNoiseFreq4 * 0.25 - flow) * 0.35;
        float inside = uRadialRadius * 0.5 - length(q.xy) + ripple;
        float dist = max(inside, -inside * uRadialNegativeWeight);
        float wall = abs(abs(inside) - uTunnelRadius);

        // Bubble shells in a rising lattice.
        vec3 b = q * 0.8 + vec3(0.0, -iTime * uBubbleTimeScale, 0.0);
        vec3 cell = fract(b) - 0.5;
        float shell = abs(length(cell) - uBubbleRadius);

        float stepLen = max(uStepBase + abs(dist) / uStepDivisor, uSafeStepMin) * 3.0;
        float glow = (uTunnelGlow / max(wall, uTunnelMin)) / stepLen * weight;
        wallLight += glow;
        phase += glow * (ripple * uColorBandScale * 4.0 + z * uColorPhaseScale * 0.5);
        light += uHighlightColor.rgb * (uBubbleGlow * 0.1 / max(shell, uBubbleMin)) / stepLen * weight;
        z += stepLen;
    }
    // Shifted so the typical depth of the wall sits in the blue part of the palette.
    vec3 band = cos(uColorPhase.rgb + phase / max(wallLight, 1e-4) - 0.6) + 1.0;
    light += band * wallLight;
    // A warm light far down the tunnel, breathing slowly.
    float far = exp(-dot(w, w) * 20.0) * (0.8 + 0.2 * sin(iTime * 1.3));
    light += uHighlightColor.rgb * far * weight * 70.0;
    vec3 col = tanh(light * light / max(uExposure, 1.0));
    fragColor = vec4(col, uAlpha);
}
