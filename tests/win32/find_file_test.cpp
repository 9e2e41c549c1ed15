// FindFirstFileA / FindNextFileA / FindClose: a sorted listing of "folder/*suffix".
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh temporary folder holding six ordinary files, one 255-character name and a
// folder whose name also ends in ".mp3", so a pattern meets files, a folder, mixed case and a
// longer suffix at once.
class FindFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = ::testing::TempDir() + "vx_find_XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be writable and the
    // filled-in name is what dir_ keeps.
    ASSERT_NE(mkdtemp(&templ[0]), nullptr);
    dir_ = templ;
    for (const char* name : {"b.mp3", "a.mp3", "C.mp3", "D.MP3", "notes.txt", "a.mp3.bak"}) touch(name);
    touch(longName());
    ASSERT_EQ(mkdir((dir_ + "/dir.mp3").c_str(), 0755), 0);
  }
  void TearDown() override {
    // Removes the whole tree, including the deep folders LongPathsAreSafe adds; the quotes keep
    // the path one shell argument.
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  void touch(const std::string& relative) { std::ofstream(dir_ + "/" + relative) << "x"; }

  // The longest name the file system allows; still shorter than MAX_PATH.
  static std::string longName() { return std::string(251, 'z') + ".mp3"; }

  // Every name the search reports, in order; empty when FindFirstFileA finds nothing.
  static std::vector<std::string> list(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // A successful FindFirstFileA has already filled data with the first match, so each pass
    // records before it advances.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    // After the last match, further calls must keep failing rather than start again.
    EXPECT_FALSE(FindNextFileA(search, &data));  // stays at the end
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  std::string dir_;
};

TEST_F(FindFileTest, ListsMatchesSortedByName) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  // The expected order is byte order: upper-case names come before lower-case ones ('C' 67, 'D'
  // 68, 'a' 97), and the name made of 'z's comes last; "*.mp3" takes D.MP3 and the folder but not
  // a.mp3.bak.
  const Case cases[] = {
      {"*.mp3", {"C.mp3", "D.MP3", "a.mp3", "b.mp3", "dir.mp3", longName()}},
      {"*", {"C.mp3", "D.MP3", "a.mp3", "a.mp3.bak", "b.mp3", "dir.mp3", "notes.txt", longName()}},
      {"notes.txt", {"notes.txt"}},
      {"NOTES.TXT", {"notes.txt"}},  // Windows matches names without regard to case
      {"*.ogg", {}},
      {"missing.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(list(dir_ + "/" + c.pattern), c.expected);
  }
}

TEST_F(FindFileTest, NoMatchGivesInvalidHandle) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((dir_ + "/*.ogg").c_str(), &data), INVALID_HANDLE_VALUE);
  // A folder that does not exist gives the same invalid handle as a folder with no match.
  EXPECT_EQ(FindFirstFileA((dir_ + "/no such folder/*.mp3").c_str(), &data),
            INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, FoldersAreMarked) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((dir_ + "/*.mp3").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    // Only dir.mp3 is a folder; each regular file must report exactly FILE_ATTRIBUTE_NORMAL.
    const bool isDir = std::string(data.cFileName) == "dir.mp3";
    EXPECT_EQ(data.dwFileAttributes,
              isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL)
        << data.cFileName;
  } while (FindNextFileA(search, &data));
  FindClose(search);
}

TEST_F(FindFileTest, LongPathsAreSafe) {
  // A folder path far longer than MAX_PATH still lists its files.
  std::string deep = dir_;
  // Six levels of 100 characters add over 600 characters to dir_, far past MAX_PATH's 260.
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(100, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  std::ofstream(deep + "/deep.mp3") << "x";
  EXPECT_EQ(list(deep + "/*.mp3"), std::vector<std::string>{"deep.mp3"});

  // A pattern no file can match, whatever its length.
  WIN32_FIND_DATAA data;
  const std::string huge = dir_ + "/" + std::string(10000, 'q') + "/*.mp3";
  EXPECT_EQ(FindFirstFileA(huge.c_str(), &data), INVALID_HANDLE_VALUE);
  // A wildcard followed by 5000 characters makes a single name no file system allows, so nothing
  // can match it.
  EXPECT_EQ(FindFirstFileA((dir_ + "/*" + std::string(5000, 'q')).c_str(), &data),
            INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, BadArgumentsAreRefused) {
  WIN32_FIND_DATAA data;
  // Null pattern or output buffer, and invalid or null handles, must each be refused with a
  // failure value.
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA((dir_ + "/*.mp3").c_str(), nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(FindNextFileA(nullptr, &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(FindClose(nullptr));
}

}  // namespace
