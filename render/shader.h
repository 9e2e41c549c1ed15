// The scene's one GLSL program: parallax mapping with per-pixel light from light 0.
// Its sources "ParallaxMapping.vert" and "ParallaxMapping.frag" are read from the
// working directory. Uniforms the game sets: "eyePosition", "specularIntensity" and
// "specularExponent" (drawScene); the switches "doShading", "doDiffuse", "doNormal",
// "doParallax", "doGloss" and the samplers "TexDiffuse" (unit 0) and "TexNormal"
// (unit 1) (drawModel).
#pragma once

#include <cstdint>
#include <vector>

// Builds the program once at start-up, with a current GL context and GLEW loaded.
// Prints the info logs of the vertex shader, the fragment shader and the program, in
// that order, each only when it is not empty. Compile and link status are not judged:
// a program that fails is reported only through its logs. Without both source files the
// game cannot draw at all: a missing or unreadable file is reported on stderr by name
// and the process ends with exit code 1, before any GL object is made.
uint32_t loadShaderProgram();

// Print an object's info log and a line break on stdout; nothing for an empty log.
void printShaderLog(uint32_t shader);
void printProgramLog(uint32_t program);

// Reads a whole file untranslated ("rb") and appends one NUL after its last byte.
// Returns false, with `text` emptied, when the file cannot be opened or read whole.
bool readShaderSource(const char* fileName, std::vector<char>* text);
