// vx_generate_data DIRECTORY: writes the game's models, textures and sounds into it.
#include <cstdio>
#include <sys/stat.h>

#include "tools/generate_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx_generate_data DIRECTORY\n");
    return 2;
  }
  mkdir(argv[1], 0755);
  return generateAll(argv[1]) ? 0 : 1;
}
