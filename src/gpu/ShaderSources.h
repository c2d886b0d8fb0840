#pragma once

#include <string>
#include <vector>

// Where the lines of an expanded shader came from. The build writes each
// stage of shaders/ with its shared parts pasted in, and records after the
// #version line one comment per source file,
//   // Source 0: shaders/Terrain.fs
//   // Source 1: shaders/Fog.glsl
// and before each run of lines a `#line L S` directive, so the compiler
// counts lines in the file the learner edits. A part's lines are counted
// from S * 100000 + 1 (SourceLineStride), since Mesa reports errors found
// after parsing with source 0: the line number alone tells the file.
constexpr long SourceLineStride = 100000;

// The files named by the comments at the head of `text`, indexed by source
// number; empty when the text has no such table (a file not made by the
// build).
std::vector<std::string> ShaderSourceTable(const std::string& text);

// A compiler's report with each line's source and line number replaced by
// the file and the line in it: "1:100012(3): error" (Mesa), "1(100012) :
// error" (NVIDIA) and "ERROR: 1:100012:" (glslang) become
// "shaders/Fog.glsl:12(3): error", "shaders/Fog.glsl(12) : error" and
// "ERROR: shaders/Fog.glsl:12:"; so does "0:100012(3)", as Mesa reports it
// for an error found after parsing. Lines that name no known source are
// kept as they are.
std::string NameShaderSources(const std::string& report, const std::vector<std::string>& table);
