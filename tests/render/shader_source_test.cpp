// Reading the shader sources, and the start-up's end when one is missing. Neither needs
// a window: the sources are read before any GL object is made.
#include "render/shader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShaderSource : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vx_shader_source_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(ShaderSource, ReadsEveryByteUntranslatedAndEndsWithNul) {
  const std::string cases[] = {
      "void main() { gl_Position = ftransform(); }",  // no trailing line break
      "#version 120\r\nvoid main() {\r\n}\r\n",          // Windows line ends stay
      std::string("a\0b\n", 4),                         // bytes after a NUL are kept too
      "",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    std::vector<char> text;
    ASSERT_TRUE(readShaderSource(write("source.vert", bytes).c_str(), &text));
    ASSERT_EQ(text.size(), bytes.size() + 1);
    EXPECT_EQ(std::string(text.data(), bytes.size()), bytes);
    EXPECT_EQ(text.back(), '\0');
  }
}

TEST_F(ShaderSource, MissingOrUnreadableFileIsRefused) {
  std::vector<char> text{'x'};
  EXPECT_FALSE(readShaderSource((dir_ / "absent.vert").string().c_str(), &text));
  EXPECT_TRUE(text.empty());
  fs::create_directories(dir_ / "folder.vert");
  text.assign(1, 'x');
  EXPECT_FALSE(readShaderSource((dir_ / "folder.vert").string().c_str(), &text));
  EXPECT_TRUE(text.empty());
}

TEST_F(ShaderSource, MissingSourceEndsStartUpNamingTheFile) {
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  // Neither file: the vertex source is the first one asked for.
  EXPECT_EXIT(loadShaderProgram(), ::testing::ExitedWithCode(1),
              "Shader Error: cannot read \"ParallaxMapping.vert\": No such file");
  write("ParallaxMapping.vert", "void main() {}\n");
  EXPECT_EXIT(loadShaderProgram(), ::testing::ExitedWithCode(1),
              "cannot read \"ParallaxMapping.frag\"");
  fs::create_directories(dir_ / "ParallaxMapping.frag");
  EXPECT_EXIT(loadShaderProgram(), ::testing::ExitedWithCode(1),
              "cannot read \"ParallaxMapping.frag\": Is a directory");
  fs::current_path(here);
}

}  // namespace
