#pragma once
// GLSL programs. Sources are written in the subset shared by GLSL 3.30 core and GLSL ES 3.00;
// only the version line differs, and it is added here.
#include "engine/gl/gl_api.hpp"

#include <string>
#include <unordered_map>

namespace eng::gl {

// "#version 330 core" on desktop GL, "#version 300 es" on GLES contexts.
const char* glslVersionLine();

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; on failure returns false with the stage and the driver's log.
  // `defines` goes into both stages right after the version and precision lines.
  bool build(const std::string& name, const char* vertexSrc, const char* fragmentSrc,
             std::string& error, const std::string& defines = {});
  void use() const { glUseProgram(id_); }
  GLint loc(const char* uniform);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locs_;
};

}  // namespace eng::gl
