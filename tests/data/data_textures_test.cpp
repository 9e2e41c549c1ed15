// The generated textures as the game's image library (DevIL) reads them: power-of-two
// sizes, normal maps with unit normals and a height, the clear parts the blended drawings
// rely on, and the menu atlas's rows.
#include <IL/il.h>

#include "data_test_support.h"
#include "tools/image.h"
#include "tools/textures.h"

namespace {

struct Loaded {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // as DevIL hands them to OpenGL: its first row first
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

Loaded loadWithDevil(const std::string& path) {
  static bool initialised = (ilInit(), true);
  (void)initialised;
  Loaded image;
  ILuint name = ilGenImage();
  ilBindImage(name);
  if (ilLoadImage(path.c_str())) {
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.channels = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    const uint8_t* data = ilGetData();
    int format = ilGetInteger(IL_IMAGE_FORMAT);
    image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * image.channels);
    // DevIL keeps a TGA's own byte order; the game hands that format to GL, so compare as RGB(A).
    if (format == IL_BGR || format == IL_BGRA)
      for (size_t i = 0; i < image.pixels.size(); i += image.channels) std::swap(image.pixels[i], image.pixels[i + 2]);
  }
  ilDeleteImage(name);
  return image;
}

const std::string& generatedTextures() {
  static const std::string* directory = [] {
    auto* d = new std::string(makeTempDirectory("textures"));
    EXPECT_TRUE(generateTextures(*d));
    std::atexit([] { removeDirectory(generatedTextures()); });
    return d;
  }();
  return *directory;
}

bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

std::vector<std::string> allTextureNames() {
  int count = 0;
  const char* const* names = textureFileNames(&count);
  std::vector<std::string> all(names, names + count);
  all.push_back("menu.png");
  return all;
}

TEST(Textures, AllEighteenLoadWithPowerOfTwoSizes) {
  std::vector<std::string> names = allTextureNames();
  EXPECT_EQ(names.size(), 18u);
  for (const std::string& name : names) {
    Loaded image = loadWithDevil(generatedTextures() + "/" + name);
    EXPECT_TRUE(powerOfTwo(image.width) && powerOfTwo(image.height)) << name;
  }
}

TEST(Textures, NormalMapsHoldUnitOutwardNormalsAndAHeight) {
  for (const char* name : {"glider_nm.tga", "track_nm.tga", "cube_nm.tga", "columns_nm.tga", "terrain_nm.tga",
                           "antigrav_nm.tga"}) {
    Loaded image = loadWithDevil(generatedTextures() + "/" + name);
    ASSERT_EQ(image.channels, 4) << name;
    int lowest = 255, highest = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.at(x, y);
        Vec3 n{p[0] / 127.5 - 1.0, p[1] / 127.5 - 1.0, p[2] / 127.5 - 1.0};
        ASSERT_NEAR(length(n), 1.0, 0.03) << name << " at " << x << "," << y;
        ASSERT_GT(n.z, 0.0) << name;
        lowest = std::min<int>(lowest, p[3]), highest = std::max<int>(highest, p[3]);
      }
    }
    EXPECT_GT(highest - lowest, 50) << name << ": the alpha height is flat";
  }
}

// A diffuse map and its normal map line up only if DevIL hands both over with the same
// first row: our PNG as stored, our TGA through its top-left origin flag.
TEST(Textures, TgaAndPngRowsLoadInTheSameOrder) {
  Image marked = makeImage(4, 4, 4);
  for (size_t i = 3; i < marked.pixels.size(); i += 4) marked.pixels[i] = 255;
  pixelAt(marked, 1, 0)[0] = 200;  // a marker in the first row
  std::string dir = makeTempDirectory("orientation");
  ASSERT_TRUE(writePng(dir + "/m.png", marked));
  ASSERT_TRUE(writeTga(dir + "/m.tga", marked));
  Loaded png = loadWithDevil(dir + "/m.png"), tga = loadWithDevil(dir + "/m.tga");
  removeDirectory(dir);
  ASSERT_EQ(png.pixels.size(), marked.pixels.size());
  EXPECT_EQ(png.pixels, marked.pixels);
  EXPECT_EQ(tga.pixels, marked.pixels);
}

TEST(Textures, BarrierIsPartlyClearAndTheGlowsFadeOut) {
  Loaded barrier = loadWithDevil(generatedTextures() + "/track_barrier.png");
  ASSERT_EQ(barrier.channels, 4);
  // The band the driving surface maps to (v from 0.8) is fully clear; the fence is not.
  for (int x = 0; x < barrier.width; ++x) EXPECT_EQ(barrier.at(x, barrier.height * 9 / 10)[3], 0);
  EXPECT_GT(barrier.at(0, barrier.height / 4)[3], 128);
  for (const char* name : {"laser.png", "particle.png"}) {
    Loaded glow = loadWithDevil(generatedTextures() + "/" + name);
    ASSERT_EQ(glow.channels, 4) << name;
    EXPECT_GT(glow.at(glow.width / 2, glow.height / 2)[3], 240) << name;
    EXPECT_EQ(glow.at(0, 0)[3], 0) << name;
    EXPECT_LT(glow.at(glow.width / 2, glow.height / 8)[3], glow.at(glow.width / 2, glow.height / 4)[3]) << name;
  }
}

// Rows 0 and 1 hold the two items, plain on the left and highlighted on the right, read
// from the top as the menu maps texture row i/8 to the top of item i; the rest are clear.
TEST(Textures, MenuAtlasHasTwoItemsInTheTopRows) {
  Loaded menu = loadWithDevil(generatedTextures() + "/menu.png");
  ASSERT_EQ(menu.channels, 4);
  int rowHeight = menu.height / 8, half = menu.width / 2;
  EXPECT_EQ(menu.width / 2, rowHeight * 4);  // a cell keeps the 256 x 64 proportions
  auto coverage = [&](int x0, int row) {
    int opaque = 0, bright = 0;
    for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y)
      for (int x = x0; x < x0 + half; ++x) {
        opaque += menu.at(x, y)[3] > 128;
        bright += menu.at(x, y)[0] > 230 && menu.at(x, y)[1] > 230 && menu.at(x, y)[2] > 230;
      }
    return std::make_pair(opaque, bright);
  };
  for (int row = 0; row < 8; ++row) {
    for (int side = 0; side < 2; ++side) {
      auto [opaque, text] = coverage(side * half, row);
      if (row < 2) {
        EXPECT_GT(opaque, half * rowHeight / 2) << row << " " << side;
        EXPECT_GT(text, 500) << "no lettering in row " << row;
      } else {
        EXPECT_EQ(opaque, 0) << row;
      }
    }
  }
  // START is wider than EXIT: the first row's lettering covers more texels.
  EXPECT_GT(coverage(0, 0).second, coverage(0, 1).second);
}

}  // namespace
