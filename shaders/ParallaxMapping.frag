#version 120
// Parallax mapping, fragment stage: ambient, diffuse and specular light from light 0,
// with the diffuse map on unit 0 and the normal map (height in its alpha) on unit 1.
// Each switch removes exactly its own effect:
//   doShading  0: no lighting at all, the base colour as it is
//   doDiffuse  0: white instead of the diffuse map
//   doNormal   0: the interpolated vertex normal instead of the normal map's
//   doParallax 0: the texture coordinate as given, not shifted by the height
//   doGloss    0: the specular term unscaled instead of scaled by the diffuse map's alpha

uniform sampler2D TexDiffuse;
uniform sampler2D TexNormal;
uniform int doShading;
uniform int doDiffuse;
uniform int doNormal;
uniform int doParallax;
uniform int doGloss;
uniform float specularIntensity;
uniform float specularExponent;

varying vec2 texCoord;
varying vec3 toLight;
varying vec3 toEye;

// A height of 1 stands this far out of the surface, in texture units; half of it is
// taken back so that mid-grey heights do not move.
const float kParallaxScale = 0.04;
const float kParallaxBias = -0.02;

vec3 safeNormalize(vec3 v, vec3 fallback) {
  float len = length(v);
  return len > 0.0 ? v / len : fallback;
}

void main() {
  vec3 eye = safeNormalize(toEye, vec3(0.0, 0.0, 1.0));
  vec2 uv = texCoord;
  if (doParallax != 0) {
    float height = texture2D(TexNormal, uv).a * kParallaxScale + kParallaxBias;
    uv += height * eye.xy;
  }

  vec4 diffuseTexel = texture2D(TexDiffuse, uv);
  vec4 base = gl_Color * (doDiffuse != 0 ? diffuseTexel : vec4(1.0));
  if (doShading == 0) {
    gl_FragColor = base;
    return;
  }

  vec3 normal = vec3(0.0, 0.0, 1.0);
  if (doNormal != 0) {
    normal = safeNormalize(texture2D(TexNormal, uv).rgb * 2.0 - 1.0, normal);
  }
  vec3 light = safeNormalize(toLight, vec3(0.0, 0.0, 1.0));
  float lambert = max(dot(normal, light), 0.0);
  float specular = 0.0;
  if (lambert > 0.0) {
    float facing = dot(reflect(-light, normal), eye);
    if (facing > 0.0) specular = specularIntensity * pow(facing, specularExponent);
  }
  if (doGloss != 0) specular *= diffuseTexel.a;

  vec3 lit = base.rgb * (gl_LightSource[0].ambient.rgb + lambert * gl_LightSource[0].diffuse.rgb)
           + specular * gl_LightSource[0].specular.rgb;
  gl_FragColor = vec4(lit, base.a);
}
