// The generator executable: two runs give identical files, and a directory it cannot
// write into makes it fail with a message instead of leaving a half-made run directory
// reported as success.
#include <dirent.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <set>

#include "data_test_support.h"

namespace {

// Every file below `directory`, as paths relative to it.
std::set<std::string> listFiles(const std::string& directory, const std::string& prefix = "") {
  std::set<std::string> files;
  DIR* dir = opendir((directory + "/" + prefix).c_str());
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string relative = prefix.empty() ? name : prefix + "/" + name;
    if (entry->d_type == DT_DIR) {
      std::set<std::string> inner = listFiles(directory, relative);
      files.insert(inner.begin(), inner.end());
    } else {
      files.insert(relative);
    }
  }
  closedir(dir);
  return files;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int runGenerator(const std::string& directory) {
  int status = std::system(("'" VX_GENERATOR "' '" + directory + "' 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Generator, TwoRunsGiveTheSameBytes) {
  std::string first = makeTempDirectory("first"), second = makeTempDirectory("second");
  ASSERT_EQ(runGenerator(first), 0);
  ASSERT_EQ(runGenerator(second), 0);
  std::set<std::string> files = listFiles(first);
  EXPECT_EQ(files, listFiles(second));
  // 12 models, 18 textures, 3 effects and at least 3 music titles.
  EXPECT_GE(files.size(), 36u);
  for (const std::string& file : files) EXPECT_TRUE(fileBytes(first + "/" + file) == fileBytes(second + "/" + file)) << file;
  removeDirectory(first);
  removeDirectory(second);
}

TEST(Generator, FailsOnADirectoryItCannotWrite) {
  EXPECT_NE(runGenerator("/proc/vx_no_such_directory"), 0);
}

}  // namespace
