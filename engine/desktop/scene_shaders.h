// The programs of the 3D view in GLSL ES 3.00 (gl.h puts the version line of the context in front):
// shapes, the shadow map, the sky and particle billboards.
#pragma once

namespace eng::desktop::shaders {

// Attribute slots, shared by the vertex arrays and the shaders.
inline constexpr int kPosition = 0, kNormal = 1, kModel = 2, kNormalMatrix = 6, kPatternScale = 9,
                     kColor = 10;
inline constexpr int kCorner = 0, kParticleCentre = 1, kParticleColour = 2;

// Shapes, one instance each: world position, normal and the shape-space position in metres for
// the surface patterns, and the position in the sun's shadow map.
inline constexpr const char* kShapeVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec3 aPatternScale;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vShadow;
flat out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vLocal = aPosition * aPatternScale;
    vLocalNormal = aNormal;
    vShadow = uLightViewProjection * world;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// PATTERN (0 plain, 1 ground, 2 wall, 3 wood, 4 metal, 5 camo, 6 fabric) and SHADOWS (0 or 1)
// are defined in front of it: each pair is a program of its own, so that a pixel runs only its
// own surface's code (a software rasteriser runs every side of a branch that its pixels may
// take, whatever the pixels take).
inline constexpr const char* kShapeFragment = R"(
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform sampler2DShadow uShadowMap;
uniform int uLightCount;
uniform vec3 uLightPosition[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vShadow;
flat in vec4 vColor;
out vec4 fragColor;

float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x),
                   mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x),
                   mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float fbm(vec3 p) {
    return (0.5 * noise(p) + 0.25 * noise(p * 2.03) + 0.125 * noise(p * 4.01)) / 0.875;
}
// The face's own two axes in shape space, in metres.
vec2 faceCoordinates() {
    vec3 n = abs(vLocalNormal);
    if (n.y > n.x && n.y > n.z) return vLocal.xz;
    if (n.x > n.z) return vLocal.zy;
    return vLocal.xy;
}

vec3 surface(vec3 base) {
#if PATTERN == 1
    // ground: dry patches, mottled earth and grain, in world space
    vec3 p = vec3(vWorld.x, 0.0, vWorld.z);
    float patches = smoothstep(0.45, 0.7, fbm(p * 0.07));
    float mottle = noise(p * 0.9);
    float grain = noise(p * 6.3);
    vec3 dry = base * vec3(1.18, 1.08, 0.86);
    return mix(base, dry, patches) * (0.84 + 0.14 * mottle + 0.1 * grain);
#elif PATTERN == 2
    // wall: concrete blocks with mortar joints
    vec2 uv = faceCoordinates();
    float row = floor(uv.y / 0.4);
    float u = uv.x / 0.8 + 0.5 * mod(row, 2.0);
    float jointU = smoothstep(0.0, 0.03, abs(fract(u) - 0.5) - 0.47);
    float jointV = smoothstep(0.0, 0.03, abs(fract(uv.y / 0.4) - 0.5) - 0.45);
    float joint = max(jointU, jointV);
    float stain = fbm(vec3(uv * 0.7, row));
    vec3 block = base * (0.85 + 0.25 * stain) * (0.95 + 0.1 * hash(vec3(floor(u), row, 1.0)));
    return mix(block, base * 0.55, joint);
#elif PATTERN == 3
    // wood: planks with grain
    vec2 uv = faceCoordinates();
    float plank = floor(uv.y / 0.2);
    float grain = sin((uv.x + 3.0 * noise(vec3(uv * vec2(0.6, 6.0), plank))) * 30.0);
    float seam = smoothstep(0.0, 0.02, abs(fract(uv.y / 0.2) - 0.5) - 0.47);
    vec3 wood = base * (0.88 + 0.12 * grain) * (0.9 + 0.2 * hash(vec3(plank, 2.0, 3.0)));
    return mix(wood, base * 0.45, seam);
#elif PATTERN == 4
    // metal: brushed, a little worn at the edges
    vec2 uv = faceCoordinates();
    float brushed = noise(vec3(uv.x * 2.0, uv.y * 120.0, 0.0));
    float wear = smoothstep(0.55, 0.8, fbm(vLocal * 12.0));
    return base * (0.92 + 0.14 * brushed) + vec3(0.08) * wear;
#elif PATTERN == 5
    // camouflage: three blotch colours over the base
    float a = fbm(vLocal * 5.0 + vec3(1.7));
    float b = fbm(vLocal * 6.0 + vec3(9.1));
    vec3 c = base;
    if (a > 0.56) c = base * vec3(0.62, 0.6, 0.5);
    if (b > 0.6) c = base * vec3(1.3, 1.2, 0.92);
    return c;
#elif PATTERN == 6
    // fabric: a fine weave and folds
    vec2 uv = faceCoordinates();
    float weave = noise(vec3(uv * 55.0, 0.0));
    float folds = fbm(vLocal * 3.0);
    return base * (0.86 + 0.1 * weave + 0.12 * folds);
#else
    return base;
#endif
}

// The sun's light on this point, 0 to 1: the shadow map's texture unit compares the depths (at
// high quality over the four texels around the point, filtered: a smooth edge).
float sunShadow(vec3 n) {
#if SHADOWS == 0
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - max(dot(n, uSunDirection), 0.0));
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
}

void main() {
    // Two-sided: a face seen from behind is lit as its other side.
    vec3 n = normalize(vNormal);
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    vec3 albedo = surface(vColor.rgb);
    float sun = max(dot(n, uSunDirection), 0.0);
    if (sun > 0.0) sun *= sunShadow(n);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * sun;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightPosition[i] - vWorld;
        float dist = length(d);
        float fall = max(0.0, 1.0 - dist / uLightRange[i]);
        light += uLightColor[i] * fall * fall * (0.35 + 0.65 * max(dot(n, d / max(dist, 1e-3)), 0.0));
    }
    vec3 colour = albedo * light;
#if PATTERN == 4
    if (sun > 0.0) {
        vec3 view = normalize(uEye - vWorld);
        colour += uSunColor * 0.35 * pow(max(dot(reflect(-uSunDirection, n), view), 0.0), 24.0);
    }
#endif
    float fog = 1.0 - exp(-uFogDensity * length(vWorld - uEye));
    fragColor = vec4(mix(colour, uFogColor, clamp(fog, 0.0, 1.0)), vColor.a);
}
)";

// The shadow map: depth only.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (aModel * vec4(aPosition, 1.0)); }
)";
inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky: a gradient from the horizon to the zenith, the ground's haze below the horizon and
// the sun's disc and glow, from the direction under each pixel.
// It draws one triangle that covers the whole viewport (its corners in slot 0).
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aCorner;
out vec2 vScreen;
void main() {
    vScreen = aCorner;
    gl_Position = vec4(vScreen, 0.999999, 1.0);  // at the far plane
}
)";
inline constexpr const char* kSkyFragment = R"(
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTanHalf;
uniform vec3 uSunDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uHaze;
in vec2 vScreen;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uForward + vScreen.x * uTanHalf.x * uRight + vScreen.y * uTanHalf.y * uUp);
    vec3 sky = mix(uHorizon, uZenith, pow(clamp(d.y, 0.0, 1.0), 0.45));
    if (d.y < 0.0) sky = mix(uHorizon, uHaze, clamp(-d.y * 6.0, 0.0, 1.0));
    float s = max(dot(d, uSunDirection), 0.0);
    sky += vec3(1.0, 0.9, 0.7) * (pow(s, 900.0) * 2.0 + pow(s, 12.0) * 0.18);
    fragColor = vec4(sky, 1.0);
}
)";

// Particles: soft round billboards, one instance each (centre and radius, tint and fade).
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;  // xyz, radius
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uFogDensity;
out vec2 vCorner;
out vec4 vColour;
out float vFog;
void main() {
    vec3 world = aCentre.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aCentre.w;
    vCorner = aCorner;
    vColour = aColour;
    vFog = clamp(1.0 - exp(-uFogDensity * length(world - uEye)), 0.0, 1.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";
inline constexpr const char* kParticleFragment = R"(
uniform vec3 uFogColor;
uniform int uAdditive;
in vec2 vCorner;
in vec4 vColour;
in float vFog;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    float a = (1.0 - r2) * (1.0 - r2) * vColour.a;
    vec3 c = vColour.rgb;
    if (uAdditive == 1) {
        fragColor = vec4(c * a * (1.0 - vFog), 1.0);
    } else {
        fragColor = vec4(mix(c, uFogColor, vFog), a);
    }
}
)";

}  // namespace eng::desktop::shaders
