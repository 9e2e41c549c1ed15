#version 120
// Parallax mapping, vertex stage: builds the vertex's tangent frame and hands the
// fragment stage the directions to light 0 and to the eye in that frame.
//
// Inputs besides the uniforms: position, normal, the diffuse texture coordinate on
// unit 0 and the tangent as the three-component texture coordinate of unit 1. The
// stored tangent points along decreasing u (for a texture that is not mirrored), and
// cross(normal, tangent) points along decreasing v; the frame below turns both round.

uniform vec3 eyePosition;  // the camera's place in world axes

varying vec2 texCoord;
varying vec3 toLight;  // tangent frame: x increasing u, y increasing v, z the normal
varying vec3 toEye;

void main() {
  gl_Position = ftransform();
  gl_FrontColor = gl_Color;
  gl_BackColor = gl_Color;
  texCoord = gl_MultiTexCoord0.xy;

  float normalLength = length(gl_Normal);
  vec3 n = normalLength > 0.0 ? gl_Normal / normalLength : vec3(0.0, 0.0, 1.0);
  // A vertex whose texture coordinates left it no tangent (zero, or along the normal)
  // still needs a whole frame, or the light would be measured along the normal only;
  // any direction across the surface serves, its normal map then merely turned.
  vec3 t = gl_MultiTexCoord1.xyz;
  t -= n * dot(t, n);
  if (dot(t, t) < 1e-12) t = cross(n, abs(n.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0));
  t = normalize(t);
  vec3 alongU = -t;
  vec3 alongV = cross(t, n);

  // Light 0 was given in eye space; bring it into the model's own frame, where the
  // vertex lives. A directional light (w = 0) is a direction towards the light.
  vec4 light = gl_ModelViewMatrixInverse * gl_LightSource[0].position;
  vec3 lightVector = light.w == 0.0 ? light.xyz : light.xyz / light.w - gl_Vertex.xyz;
  // The eye is compared with the vertex in the model's frame: for everything drawn in
  // the track frame (terrain, track, columns, sculpture) that frame is the world's but
  // for a small shift, so the highlight sits where the camera sees it.
  vec3 eyeVector = eyePosition - gl_Vertex.xyz;

  toLight = vec3(dot(lightVector, alongU), dot(lightVector, alongV), dot(lightVector, n));
  toEye = vec3(dot(eyeVector, alongU), dot(eyeVector, alongV), dot(eyeVector, n));
}
