// Loading the parallax-mapping program and printing its info logs.
#include "render/shader.h"

#include <GL/glew.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

const char* const kVertexSourceFile = "ParallaxMapping.vert";
const char* const kFragmentSourceFile = "ParallaxMapping.frag";

// The game cannot draw without its shader, so a missing source ends the program here
// with the file's name rather than leaving a program with nothing attached.
std::vector<char> readSourceOrExit(const char* fileName) {
  std::vector<char> text;
  errno = 0;
  if (!readShaderSource(fileName, &text)) {
    const int error = errno;
    std::fprintf(stderr, "Shader Error: cannot read \"%s\"%s%s\n", fileName,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    std::fflush(stderr);
    std::exit(1);
  }
  return text;
}

// One rule for both kinds of object: ask for the log's length, print the log if any.
void printInfoLog(GLuint object, PFNGLGETSHADERIVPROC getLength,
                  PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return;
  std::vector<GLchar> log(static_cast<size_t>(length) + 1, '\0');
  getLog(object, length, nullptr, log.data());
  std::printf("%s\n", log.data());
}

}  // namespace

bool readShaderSource(const char* fileName, std::vector<char>* text) {
  text->clear();
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return false;
  // Only a regular file has a size to seek to: a directory opens, then reports a size
  // that is no size at all.
  struct stat info {};
  bool ok = fstat(fileno(file), &info) == 0;
  if (ok && !S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ok = false;
  }
  long size = -1;
  if (ok && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    text->resize(static_cast<size_t>(size) + 1);
    ok = std::fread(text->data(), 1, static_cast<size_t>(size), file) ==
         static_cast<size_t>(size);
  }
  std::fclose(file);
  if (!ok) {
    text->clear();
    return false;
  }
  text->back() = '\0';
  return true;
}

uint32_t loadShaderProgram() {
  const std::vector<char> vertexText = readSourceOrExit(kVertexSourceFile);
  const std::vector<char> fragmentText = readSourceOrExit(kFragmentSourceFile);

  const GLhandleARB program = glCreateProgramObjectARB();
  const GLhandleARB vertexShader = glCreateShaderObjectARB(GL_VERTEX_SHADER);
  const GLhandleARB fragmentShader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER);

  const GLchar* vertexSource = vertexText.data();
  const GLchar* fragmentSource = fragmentText.data();
  glShaderSource(vertexShader, 1, &vertexSource, nullptr);
  glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
  glCompileShader(vertexShader);
  glCompileShader(fragmentShader);
  printShaderLog(vertexShader);
  printShaderLog(fragmentShader);

  glAttachObjectARB(program, vertexShader);
  glAttachObjectARB(program, fragmentShader);
  glLinkProgram(program);
  printProgramLog(program);
  return program;
}

void printShaderLog(uint32_t shader) { printInfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

void printProgramLog(uint32_t program) {
  printInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}
