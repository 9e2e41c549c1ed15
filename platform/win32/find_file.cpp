// FindFirstFileA / FindNextFileA / FindClose over a sorted directory listing.
#include "platform/win32/win32.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One directory search, handed to the caller as its HANDLE: the folder part of the pattern (empty
// for the current directory), the sorted matching names, and the index of the name FindNextFileA
// hands out next. It lives from FindFirstFileA until FindClose deletes it.
struct Search {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// Windows compares file names without regard to case, so "*.mp3" also finds "Song.MP3".
bool sameLetters(const std::string& a, size_t from, const std::string& b) {
  // Only a match of the whole rest of `a` from `from` counts; callers keep `from` no greater than
  // `a.size()`.
  if (a.size() - from != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[from + i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Only three forms are understood: "*" takes every name; "*suffix" compares the name's tail, so
// "*.mp3" takes "a.MP3" but not "mp3"; any other pattern must equal the whole name apart from
// case, with a '*' inside it compared as a plain character.
bool matches(const std::string& name, const std::string& pattern) {
  if (pattern == "*") return true;
  if (!pattern.empty() && pattern[0] == '*') {
    const std::string suffix = pattern.substr(1);
    return name.size() >= suffix.size() && sameLetters(name, name.size() - suffix.size(), suffix);
  }
  return sameLetters(name, 0, pattern);
}

void fill(const Search& search, const std::string& name, WIN32_FIND_DATAA* data) {
  // Zeroing the whole buffer first means the copy of at most MAX_PATH - 1 characters is always
  // followed by a terminator.
  std::memset(data, 0, sizeof(*data));
  // Names longer than MAX_PATH - 1 never get here (they are skipped when listing).
  std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
  struct stat info {};
  const std::string path = search.folder.empty() ? name : search.folder + "/" + name;
  // A failed stat counts as a plain file.
  const bool isDir = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  data->dwFileAttributes = isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
  const std::string full(pattern);
  // Either separator splits folder from pattern: "music\\*.mp3" gives folder "music" and pattern
  // "*.mp3".
  const size_t slash = full.find_last_of("/\\");
  auto* search = new Search;
  search->folder = slash == std::string::npos ? std::string() : full.substr(0, slash);
  const std::string filePattern = slash == std::string::npos ? full : full.substr(slash + 1);

  // An unreadable folder lists nothing and so ends in INVALID_HANDLE_VALUE, the same as no match.
  DIR* dir = opendir(search->folder.empty() ? "." : search->folder.c_str());
  if (dir != nullptr) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (name.size() >= MAX_PATH) continue;
      if (matches(name, filePattern)) search->names.push_back(name);
    }
    closedir(dir);
  }
  // Plain byte order, so upper case sorts before lower: "B.mp3" comes before "a.mp3".
  std::sort(search->names.begin(), search->names.end());
  if (search->names.empty()) {
    delete search;
    return INVALID_HANDLE_VALUE;
  }
  fill(*search, search->names[0], data);
  // The first name is already in `data`, so FindNextFileA starts at the second.
  search->next = 1;
  return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || data == nullptr) return FALSE;
  auto* search = static_cast<Search*>(handle);
  // Past the end FALSE is returned and the search stays allocated; FindClose must still be called.
  if (search->next >= search->names.size()) return FALSE;
  fill(*search, search->names[search->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<Search*>(handle);
  return TRUE;
}
