/*
 * Writes the game's generated files into one folder, each group built by the tools' builders and
 * then saved. Every write goes through report, which prints one line naming what failed on the
 * standard error stream and passes the result on, so the && chains stop at the first failure and
 * leave later files unwritten. generateAll runs models, textures and sounds in that order. The
 * models share one track design, its path and terrain, built once at the start of generateModels.
 */
#include "tools/generate_data.h"

#include <algorithm>
#include <cstdio>

#include "tools/menu_atlas.h"
#include "tools/scenery_models.h"
#include "tools/sounds.h"
#include "tools/textures.h"
#include "tools/track_models.h"

namespace {

// Returns ok unchanged so calls chain with &&.
bool report(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "vx_generate_data: cannot make %s\n", what.c_str());
  return ok;
}

bool writeNamed(const std::string& directory, const std::string& file, const MeshData& mesh) {
  return report(writeModel(directory + "/" + file, mesh), file);
}

}  // namespace

bool generateModels(const std::string& directory) {
  const TrackDesign& design = trackDesign();
  TrackPath path = buildTrackPath(design);
  TerrainField terrain = buildTerrainField(design, path);
  // The sky dome is centred over the circuit, well inside the far plane of 10000.
  Vec3 low{1e300, 0, 1e300}, high{-1e300, 0, -1e300};
  for (const TrackSample& s : path.samples) {
    low = {std::min(low.x, s.centre.x), 0, std::min(low.z, s.centre.z)};
    high = {std::max(high.x, s.centre.x), 0, std::max(high.z, s.centre.z)};
  }
  // The midpoint of the bounds, e.g. x from -100 to 300 gives 100, is moved into the track frame
  // before the dome of radius 4500 is built around it.
  Vec3 skyCentre = toTrackFrame(design, (low + high) * 0.5);
  return writeNamed(directory, "glider.fbx", buildGliderMesh()) &&
         writeNamed(directory, "track_physics.fbx", buildTrackPhysicsMesh(design, path)) &&
         writeNamed(directory, "track_rendering.fbx", buildTrackRenderMesh(design, path)) &&
         writeNamed(directory, "track_positioning.fbx", buildTrackPositionMesh(design, path)) &&
         writeNamed(directory, "cube.fbx", buildCubeMesh()) &&
         writeNamed(directory, "columns.fbx", buildColumnsMesh(design, path, terrain)) &&
         writeNamed(directory, "sky.fbx", buildSkyMesh(skyCentre, 4500.0)) &&
         writeNamed(directory, "terrain.fbx", buildTerrainMesh(design, terrain)) &&
         writeNamed(directory, "antigrav_sphere.fbx", buildSphereMesh("antigrav_sphere", kSculptureSphereRadius)) &&
         writeNamed(directory, "antigrav_ring1.fbx",
                    buildRingMesh("antigrav_ring1", kSculptureRingRadius[0], kSculptureRingThickness, 2)) &&
         writeNamed(directory, "antigrav_ring2.fbx",
                    buildRingMesh("antigrav_ring2", kSculptureRingRadius[1], kSculptureRingThickness, 0)) &&
         writeNamed(directory, "antigrav_ring3.fbx",
                    buildRingMesh("antigrav_ring3", kSculptureRingRadius[2], kSculptureRingThickness, 1));
}

bool generateTextures(const std::string& directory) {
  if (!report(writeTextures(directory), "the textures")) return false;
  Image menu = makeMenuAtlas();
  // An empty atlas means no font could draw it; this check comes first so the message names the
  // font package and writePng is never reached.
  return report(!menu.pixels.empty(), "menu.png (no usable font: install fonts-dejavu-core)") &&
         report(writePng(directory + "/menu.png", menu), "menu.png");
}

bool generateSounds(const std::string& directory) { return report(writeSounds(directory), "the sounds"); }

bool generateAll(const std::string& directory) {
  return generateModels(directory) && generateTextures(directory) && generateSounds(directory);
}
