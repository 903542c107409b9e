/*
 * GLSL text for drawing lit meshes, their shadow depth, a cloudy sky and an edge-smoothing pass,
 * kept as strings that are cut to size by preprocessor switches. The switches must be defined
 * ahead of the text, and both stages of a program need the same values, since the vertex outputs
 * and fragment inputs sit behind matching conditions. A depth-only pair fills the map that the
 * mesh fragment stage later compares against. The sky is baked into a cube map first and drawn
 * from it afterwards. Mesh and shadow vertices find their model matrix in the same instance block,
 * so both passes can place a copy alike.
 */
#include "engine/gl/shaders.hpp"

namespace eng::gl::shaders {

// Each material, light set and shading choice gets its own build of these (see MeshPrograms).
// TEXTURED, LIT, FOG, TWO_SIDED, VERTEX_COLORS, VERTEX_LIGHT, SMOOTH_LIGHT, FOGGED and EMISSIVE
// are 0 or 1,
// SHADOW 0 (none), 1 or 2 (the sun's shadow, low or high), WAVES 0 or 1 (a sea's surface),
// GRAIN 0 or 1 (paper grain over the mesh's own x-z, so it folds with the paper),
// DIR_LIGHTS and POINT_LIGHTS the light counts, MAX_COPIES the size of the instance block. A
// software rasteriser runs both sides of a branch on every pixel and works out every input on
// every pixel, so what a draw does not use must not be in its shader at all.
//
// VERTEX_LIGHT lights a faceted mesh (each triangle's corners share one normal) at the
// vertices and hands the light on unblended: sun and sky light is the same all over a flat
// face, so this is exact. With SMOOTH_LIGHT it lights gentle curves (corner normals a few
// degrees apart) there instead: each directional light's cosine is blended from the corners and
// clamped per pixel, within about 1 % of the light worked out per pixel. FOGGED draws a mesh that lies wholly past the fog's end, which is the
// fog colour and nothing else.
const char* const kPaperGrain = R"(
float grainHash(vec2 c) {
  vec3 p = fract(vec3(c.xyx) * 0.1031);
  p += dot(p, p.yzx + 33.33);
  return fract((p.x + p.y) * p.z);
}
float grainNoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(grainHash(i), grainHash(i + vec2(1.0, 0.0)), f.x),
             mix(grainHash(i + vec2(0.0, 1.0)), grainHash(i + vec2(1.0, 1.0)), f.x), f.y);
}
float paperGrain(vec2 p, float strength) {
  float g = 0.65 * grainNoise(p) + 0.35 * grainNoise(p * vec2(0.23, 0.09) + 17.0);
  return 1.0 + strength * (2.0 * g - 1.0);
}
)";

// These conditions split a lit build into paths that exclude each other: per pixel, flat, corner
// cosines, or ambient alone when a smooth build has no directional light. lightAt negates
// u_dirDir, which therefore points the way the light travels and must be of unit length. A point
// light fades with the square of the distance left: at range 10 and distance 5, k is 0.5 and a
// quarter of the colour remains, and beyond the range nothing does. The 1e-4 floor avoids dividing
// by zero at the light itself. With fog from 50 to 100, u_fogRange is (100, 0.02), and depth 75
// keeps half the surface's colour.
const char* const kMeshCommon = R"(
#define LIGHT_AT_PIXEL (LIT != 0 && VERTEX_LIGHT == 0)
#define PIXEL_WORLD_POS (LIGHT_AT_PIXEL && POINT_LIGHTS > 0)
#define LIGHT_AT_VERTEX (LIT != 0 && VERTEX_LIGHT != 0)
// Lit at the vertices: a faceted mesh's light handed on unblended, or a gentle curve's
// cosines to each directional light, blended and clamped per pixel so that where the light
// ends falls where it would.
#define FLAT_LIGHT (LIGHT_AT_VERTEX && SMOOTH_LIGHT == 0)
#define CORNER_LIGHT (LIGHT_AT_VERTEX && SMOOTH_LIGHT != 0 && DIR_LIGHTS > 0)
#define CORNER_AMBIENT (LIGHT_AT_VERTEX && SMOOTH_LIGHT != 0 && DIR_LIGHTS == 0)
#if LIT
uniform vec3 u_ambient;
#if DIR_LIGHTS > 0
uniform vec3 u_dirDir[DIR_LIGHTS];
uniform vec3 u_dirColor[DIR_LIGHTS];
#endif
#if POINT_LIGHTS > 0
uniform vec4 u_pointPosRange[POINT_LIGHTS];
uniform vec3 u_pointColor[POINT_LIGHTS];
#endif
// `sun` scales the first directional light: the share of it the shadow map lets through.
vec3 lightAt(vec3 n, vec3 p, float sun) {
  vec3 light = u_ambient;
#if DIR_LIGHTS > 0
  light += u_dirColor[0] * (max(dot(n, -u_dirDir[0]), 0.0) * sun);
  for (int i = 1; i < DIR_LIGHTS; ++i) light += u_dirColor[i] * max(dot(n, -u_dirDir[i]), 0.0);
#endif
#if POINT_LIGHTS > 0
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = u_pointPosRange[i].xyz - p;
    float dist = length(d);
    float k = clamp(1.0 - dist / u_pointPosRange[i].w, 0.0, 1.0);
    light += u_pointColor[i] * (k * k) * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
#endif
  return light;
}
#endif
#if FOG || FOGGED
uniform vec3 u_fogColor;
#endif
#if SHADOW
// World to the shadow map's texture space; depth compared there.
uniform mat4 u_shadowMatrix;
#endif
#if FOG
// Fog by view depth, the distance along the camera's axis: linear across a triangle, so the
// vertices give it exactly and a pixel only clamps and mixes.
uniform vec2 u_fogRange;  // the fog's end, and 1 / (end - start)
uniform vec4 u_fogPlane;  // the camera's forward axis, and minus its position along it
// How much of the surface's own colour is left at view depth d.
float fogAt(float d) { return clamp((u_fogRange.x - d) * u_fogRange.y, 0.0, 1.0); }
#endif
)";

// Copy 2 reads rows 6, 7 and 8, so a_copy must stay below MAX_COPIES. The cofactors keep normals
// square to the surface under uneven scaling; for a mirror in x, dot(c0, k0) is -1, which turns
// normal (1, 0, 0) into (-1, 0, 0), still outward. The swells read world x and z, so neighbouring
// sea tiles meet without a step, and wp.y is raised before shadow, fog and position use it. v_sun
// is the light with the sun at 1 minus the light with it at 0, leaving just the first directional
// light. v_dirCos has four components, which limits DIR_LIGHTS to four.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in float a_copy;  // which copy of the mesh: its instance's entry
// Each instance's model matrix as its three affine rows.
layout(std140) uniform Instances {
  vec4 u_rows[MAX_COPIES * 3];
};
uniform mat4 u_viewProj;
#if WAVES
// Height and 2 pi / wavelength, and how far the time has moved each swell. Three swells cross
// at fixed angles, each shorter, lower and slower; a flat, upward-facing mesh rises and falls
// with them and takes their slope as its normal.
uniform vec4 u_waves;
uniform vec3 u_wavePhase;
const vec3 kSwells[3] = vec3[3](vec3(0.958, 0.287, 1.0), vec3(-0.371, 0.928, 1.63), vec3(0.707, -0.707, 2.7));
const vec2 kSwellHeights = vec2(0.55, 0.3);
#endif
#if VERTEX_COLORS
out vec4 v_color;
#endif
#if CORNER_LIGHT
out vec4 v_dirCos;  // the cosine to each directional light, unclamped
#endif
#if FLAT_LIGHT
flat out vec3 v_light;
#if TWO_SIDED
flat out vec3 v_lightBack;
#endif
#endif
#if PIXEL_WORLD_POS
out vec3 v_worldPos;
#endif
#if FOG
out float v_fogDepth;
#endif
#if LIGHT_AT_PIXEL
out vec3 v_normal;
#endif
#if TEXTURED
out vec2 v_uv;
#endif
#if GRAIN
uniform vec2 u_grain;  // strength, fibre cells a metre
out vec2 v_grain;
#endif
#if SHADOW
out vec3 v_shadowPos;
#if FLAT_LIGHT
flat out vec3 v_sun;  // the sun's part of v_light, which the shadow takes away per pixel
#if TWO_SIDED
flat out vec3 v_sunBack;
#endif
#endif
#endif
void main() {
  int at = int(a_copy) * 3;
  vec4 i_row0 = u_rows[at], i_row1 = u_rows[at + 1], i_row2 = u_rows[at + 2];
  vec4 p = vec4(a_pos, 1.0);
  vec4 wp = vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
#if WAVES
  float rise = 0.0;
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 3; ++i) {
    float k = u_waves.y * kSwells[i].z, h = i == 0 ? 1.0 : kSwellHeights[i - 1];
    float phase = dot(kSwells[i].xy, wp.xz) * k - u_wavePhase[i];
    rise += h * sin(phase);
    slope += (h * k * cos(phase)) * kSwells[i].xy;
  }
  wp.y += u_waves.x * rise;
#endif
#if LIT
  // The inverse transpose up to its scale, which the normalising drops: the cofactors, from
  // the model's columns. Its determinant's sign keeps a mirrored model's normals outward.
  vec3 c0 = vec3(i_row0.x, i_row1.x, i_row2.x);
  vec3 c1 = vec3(i_row0.y, i_row1.y, i_row2.y);
  vec3 c2 = vec3(i_row0.z, i_row1.z, i_row2.z);
  vec3 k0 = cross(c1, c2);
  vec3 n = (a_normal.x * k0 + a_normal.y * cross(c2, c0) + a_normal.z * cross(c0, c1)) *
           (dot(c0, k0) < 0.0 ? -1.0 : 1.0);
#if WAVES
  n = vec3(-u_waves.x * slope.x, 1.0, -u_waves.x * slope.y);
#endif
#endif
#if VERTEX_COLORS
  v_color = a_color;
#if WAVES
  v_color.rgb *= 1.0 + 0.1 * rise;  // crests a shade lighter, troughs darker
#endif
#endif
#if CORNER_LIGHT
  vec3 nc = normalize(n);
  v_dirCos = vec4(0.0);
  for (int i = 0; i < DIR_LIGHTS; ++i) v_dirCos[i] = dot(nc, -u_dirDir[i]);
#endif
#if FLAT_LIGHT
  vec3 nn = normalize(n);
#if SHADOW
  v_light = lightAt(nn, wp.xyz, 0.0);
  v_sun = lightAt(nn, wp.xyz, 1.0) - v_light;
#if TWO_SIDED
  v_lightBack = lightAt(-nn, wp.xyz, 0.0);
  v_sunBack = lightAt(-nn, wp.xyz, 1.0) - v_lightBack;
#endif
#else
  v_light = lightAt(nn, wp.xyz, 1.0);
#if TWO_SIDED
  v_lightBack = lightAt(-nn, wp.xyz, 1.0);  // the back face is lit as its own side
#endif
#endif
#endif
#if SHADOW
  v_shadowPos = (u_shadowMatrix * wp).xyz;
#endif
#if PIXEL_WORLD_POS
  v_worldPos = wp.xyz;
#endif
#if FOG
  v_fogDepth = dot(u_fogPlane.xyz, wp.xyz) + u_fogPlane.w;
#endif
#if LIGHT_AT_PIXEL
  v_normal = n;
#endif
#if TEXTURED
  v_uv = a_uv;
#endif
#if GRAIN
  v_grain = a_pos.xz * u_grain.y;
#endif
  gl_Position = u_viewProj * wp;
}
)";

// The order of steps matters: light multiplies the surface colour, emission is added after it so
// that it glows in the dark, and fog mixes last so that it covers both. Alpha is left alone by
// grain, light and fog. On the flat path, v_light 0.3 and v_sun 0.6 with half the sun showing give
// 0.6. A blended cosine of -0.4 clamps to 0 on the front but counts as 0.4 on the back, which is
// why side is applied before the clamp. sunShare draws the point nearer by the bias, so that a
// surface does not shadow itself through depth rounding.
const char* const kMeshFragment = R"(
#if VERTEX_COLORS
in vec4 v_color;
#endif
#if CORNER_LIGHT
in vec4 v_dirCos;
// Ambient and the directional lights from the blended cosines; `side` -1 for a back face.
vec3 cornerLight(float side, float sun) {
  vec3 light = u_ambient + u_dirColor[0] * (max(side * v_dirCos[0], 0.0) * sun);
  for (int i = 1; i < DIR_LIGHTS; ++i) light += u_dirColor[i] * max(side * v_dirCos[i], 0.0);
  return light;
}
#endif
#if FLAT_LIGHT
flat in vec3 v_light;
#if TWO_SIDED
flat in vec3 v_lightBack;
#endif
#endif
#if PIXEL_WORLD_POS
in vec3 v_worldPos;
#endif
#if FOG
in float v_fogDepth;
#endif
#if LIGHT_AT_PIXEL
in vec3 v_normal;
#endif
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
#endif
#if GRAIN
uniform vec2 u_grain;
in vec2 v_grain;
#endif
#if SHADOW
in vec3 v_shadowPos;
#if FLAT_LIGHT
flat in vec3 v_sun;
#if TWO_SIDED
flat in vec3 v_sunBack;
#endif
#endif
uniform highp sampler2DShadow u_shadowMap;
uniform vec2 u_shadowTexel;  // one texel of the map, and the depth bias
// The share of the sun that reaches this pixel. Each read is a filtered comparison of four
// texels; SHADOW 2 takes four of them around the point, a wider, smoother edge.
float sunShare() {
  vec3 s = vec3(v_shadowPos.xy, v_shadowPos.z - u_shadowTexel.y);
#if SHADOW > 1
  float t = u_shadowTexel.x;
  return 0.25 * (texture(u_shadowMap, s + vec3(-t, -t, 0.0)) + texture(u_shadowMap, s + vec3(t, -t, 0.0)) +
                 texture(u_shadowMap, s + vec3(-t, t, 0.0)) + texture(u_shadowMap, s + vec3(t, t, 0.0)));
#else
  return texture(u_shadowMap, s);
#endif
}
#endif
layout(location = 0) out vec4 o_color;
uniform vec4 u_color;
#if EMISSIVE
uniform vec3 u_emission;
#endif
void main() {
#if FOGGED
  o_color = vec4(u_fogColor, u_color.a);
#else
#if VERTEX_COLORS
  vec4 c = v_color * u_color;
#else
  vec4 c = u_color;
#endif
#if TEXTURED
  c *= texture(u_tex, v_uv);
#endif
#if GRAIN
  c.rgb *= paperGrain(v_grain, u_grain.x);
#endif
#if FLAT_LIGHT
#if SHADOW
  float share = sunShare();
#if TWO_SIDED
  c.rgb *= gl_FrontFacing ? v_light + v_sun * share : v_lightBack + v_sunBack * share;
#else
  c.rgb *= v_light + v_sun * share;
#endif
#else
#if TWO_SIDED
  c.rgb *= gl_FrontFacing ? v_light : v_lightBack;
#else
  c.rgb *= v_light;
#endif
#endif
#endif
#if CORNER_LIGHT || CORNER_AMBIENT
#if TWO_SIDED
  float side = gl_FrontFacing ? 1.0 : -1.0;  // the back face is lit as its own side
#else
  float side = 1.0;
#endif
#endif
#if CORNER_LIGHT
#if SHADOW
  c.rgb *= cornerLight(side, sunShare());
#else
  c.rgb *= cornerLight(side, 1.0);
#endif
#elif CORNER_AMBIENT
  c.rgb *= u_ambient;
#endif
#if LIGHT_AT_PIXEL
#if PIXEL_WORLD_POS
  vec3 p = v_worldPos;
#else
  vec3 p = vec3(0.0);
#endif
  vec3 n = normalize(v_normal);
#if TWO_SIDED
  if (!gl_FrontFacing) n = -n;  // the back face is lit as its own side
#endif
#if SHADOW
  c.rgb *= lightAt(n, p, sunShare());
#else
  c.rgb *= lightAt(n, p, 1.0);
#endif
#endif
#if EMISSIVE
  c.rgb += u_emission;
#endif
#if FOG
  c.rgb = mix(u_fogColor, c.rgb, fogAt(v_fogDepth));
#endif
  o_color = c;
#endif
}
)";

// The shadow casters' depth, seen from the sun: positions only.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 4) in float a_copy;
layout(std140) uniform Instances {
  vec4 u_rows[MAX_COPIES * 3];
};
uniform mat4 u_viewProj;
void main() {
  int at = int(a_copy) * 3;
  vec4 p = vec4(a_pos, 1.0);
  gl_Position = u_viewProj * vec4(dot(u_rows[at], p), dot(u_rows[at + 1], p), dot(u_rows[at + 2], p), 1.0);
}
)";

// An empty main is enough, because the rasteriser writes the interpolated depth by itself when the
// shader leaves gl_FragDepth alone. ShadowMap::ensure sets the framebuffer's draw buffer to none,
// so a colour output here would go nowhere. Since no texture or alpha is read, a caster throws the
// shadow of its whole triangles, holes painted in a texture included. Leaving out discard and
// gl_FragDepth also lets the driver test depth early. ShadowMap::begin clears the full map and
// then scissors off a rim one texel wide, so the rim keeps the clear depth and lookups clamped to
// the edge meet no caster.
const char* const kShadowFragment = R"(
void main() {}
)";

// Draw this as three vertices with no attributes, since the corners come from gl_VertexID alone: 0
// gives (-1, -1), 1 gives (3, -1) and 2 gives (-1, 3). The long side runs through (1, 1), so the
// one triangle just covers the view and the parts outside are clipped, with no diagonal seam
// across the picture. The corners run counter-clockwise, which is front-facing under GL's default.
// With z and w both 1 the depth lands on the far plane: a depth test of LEQUAL passes against a
// buffer cleared to 1, while LESS rejects it. As w is constant, v_ndc stays linear across the
// screen.
const char* const kFullscreenVertex = R"(
out vec2 v_ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky in two steps. BAKE 1 fills one face of a cube map with the gradient and the clouds,
// in the sky's own frame; BAKE 0 draws the camera's background from it, turned by the sky's
// rotation, and adds the sun where SUN is 1 (a view the sun's glow cannot reach has no use
// for it). The clouds' noise is by far the dearest part, and it only changes with the cloud
// cover.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
#if BAKE
uniform mat3 u_face;         // (sc, tc, 1) of the face to the direction it stands for
out vec3 v_dir;
#else
uniform mat4 u_invViewProj;  // rotation-only view: directions from the eye, in the sky's frame
out vec3 v_dir;
#endif
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_ndc = p;
#if BAKE
  v_dir = u_face * vec3(p, 1.0);
#else
  // At the far plane w is the same everywhere, so the undivided direction is linear across
  // the screen and can be interpolated.
  v_dir = (u_invViewProj * vec4(p, 1.0, 1.0)).xyz;
#endif
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Noise needs linear filtering and repeat wrapping on u_lattice: at 3.25 the smoothed offset is
// 0.156, and the added half texel makes the filter weigh corners 3 and 4 by 0.844 and 0.156. With
// corner values up to 1, fbm reaches at most 0.9375, so cover 0, whose threshold starts at 0.95,
// gives no cloud; cover 0.5 ramps from 0.45 to 0.85. The 0.12 keeps the cloud lookup finite near
// the horizon. Tint, exposure and sun act after the cube map read, so changing them needs no new
// bake. u_sunDir must be a unit vector and u_sunSize above 0, as smoothstep is undefined for equal
// edges.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
in vec3 v_dir;
layout(location = 0) out vec4 o_color;
#if BAKE
uniform float u_cloudCover;
uniform sampler2D u_lattice;  // corner values of the noise, one period of 256

// Value noise with smoothstep blending between corners: the linear filter does the blending
// when the lookup lands at the smoothed offset inside the cell.
float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return texture(u_lattice, (i + u + 0.5) * (1.0 / 256.0)).r;
}
float fbm(vec2 p) {
  float v = 0.0;
  float a = 0.5;
  for (int i = 0; i < 4; ++i) {
    v += a * noise(p);
    p = p * 2.03 + vec2(17.1, 9.2);
    a *= 0.5;
  }
  return v;
}

void main() {
  vec3 sd = normalize(v_dir);
  float h = sd.y;
  vec3 zenith = vec3(0.20, 0.42, 0.80);
  vec3 horizon = vec3(0.74, 0.84, 0.93);
  vec3 ground = vec3(0.38, 0.37, 0.36);
  vec3 col = h >= 0.0 ? mix(horizon, zenith, pow(h, 0.55))
                       : mix(horizon, ground, smoothstep(0.0, 0.35, -h));
  if (h > 0.0) {
    vec2 uv = sd.xz / (h + 0.12) * 1.2;
    float n = fbm(uv);
    float cover = clamp(u_cloudCover, 0.0, 1.0);
    float c = smoothstep(1.0 - cover - 0.05, 1.0 - cover + 0.35, n);
    c *= smoothstep(0.0, 0.18, h);  // clouds thin out toward the horizon
    vec3 cloud = mix(vec3(0.78, 0.80, 0.84), vec3(1.0), clamp(n * 1.3 - 0.2, 0.0, 1.0));
    col = mix(col, cloud, c * 0.85);
  }
  o_color = vec4(col, 1.0);
}
#else
uniform samplerCube u_sky;
uniform vec3 u_sunDir;       // toward the sun, in the sky's frame
uniform vec3 u_sunColor;
uniform vec4 u_tint;
uniform float u_exposure;
uniform float u_sunSize;

void main() {
  vec3 col = texture(u_sky, v_dir).rgb;
#if SUN
  vec3 dir = normalize(v_dir);
  float s = max(dot(dir, u_sunDir), 0.0);
  float disc = smoothstep(1.0 - u_sunSize, 1.0 - u_sunSize * 0.6, s);
  // s^12 and s^200 by squaring: cheaper than pow's log and exp on every pixel.
  float s4 = s * s;
  s4 *= s4;
  float s8 = s4 * s4;
  float s64 = s8 * s8;
  s64 *= s64;
  s64 *= s64;
  float s128 = s64 * s64;
  col += u_sunColor * (disc * 2.0 + s8 * s4 * 0.25 + s128 * s64 * s8 * 0.5);
#endif
  o_color = vec4(col * u_tint.rgb * u_exposure, 1.0);
}
#endif
)";

// After Lottes' FXAA in its small, single-pass form.
const char* const kFxaaFragment = R"(
in vec2 v_ndc;
layout(location = 0) out vec4 o_color;
uniform sampler2D u_tex;
uniform vec2 u_texel;   // 1 / texture size
uniform vec4 u_clamp;   // min uv, max uv of the viewport
uniform ivec4 u_clampTexel;  // the same in whole texels
vec3 at(vec2 uv) { return texture(u_tex, clamp(uv, u_clamp.xy, u_clamp.zw)).rgb; }
// The centre and its diagonal neighbours sit on texel centres: read them without filtering.
vec3 texelAt(ivec2 p) { return texelFetch(u_tex, clamp(p, u_clampTexel.xy, u_clampTexel.zw), 0).rgb; }
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 uv = gl_FragCoord.xy * u_texel;
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 rgbM = texelAt(p);
  float lNW = luma(texelAt(p + ivec2(-1, -1)));
  float lNE = luma(texelAt(p + ivec2(1, -1)));
  float lSW = luma(texelAt(p + ivec2(-1, 1)));
  float lSE = luma(texelAt(p + ivec2(1, 1)));
  float lM = luma(rgbM);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  // No edge here (within two steps of 8-bit colour): the filter would only move the pixel
  // inside that range, so it is left as it is and the four filtered reads are skipped.
  if (lMax - lMin < 2.0 / 255.0) {
    o_color = vec4(rgbM, 1.0);
    return;
  }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
  float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * u_texel;
  vec3 a = 0.5 * (at(uv + dir * (1.0 / 3.0 - 0.5)) + at(uv + dir * (2.0 / 3.0 - 0.5)));
  vec3 b = a * 0.5 + 0.25 * (at(uv - dir * 0.5) + at(uv + dir * 0.5));
  float lB = luma(b);
  o_color = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)";

}  // namespace eng::gl::shaders
