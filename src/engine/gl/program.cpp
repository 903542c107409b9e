/*
 * Compiles a vertex and a fragment stage from shared source, links them and looks up uniforms by
 * name. Each stage is put together from a version line, a precision line, the caller's defines and
 * the source. Failures come back as text with the driver's log, and the GL objects made on the way
 * are deleted.
 */
#include "engine/gl/program.hpp"

#include <vector>

namespace eng::gl {

const char* glslVersionLine() {
  return desktopGl() ? "#version 330 core\n" : "#version 300 es\n";
}

namespace {
// The driver's log of a shader or program.
template <class GetIv, class GetLog>
std::string infoLog(GLuint id, GetIv getiv, GetLog getlog) {
  GLint n = 0;
  getiv(id, GL_INFO_LOG_LENGTH, &n);
  // The extra byte keeps the buffer non-empty and terminated even when the driver reports a log
  // length of 0.
  std::vector<char> buf(static_cast<size_t>(n) + 1, '\0');
  getlog(id, n, nullptr, buf.data());
  return buf.data();
}

GLuint compile(GLenum stage, const char* src, const std::string& defines, std::string& log) {
  GLuint s = glCreateShader(stage);
  // The order matters: #version must come before everything else, and the defines before the
  // source that tests them.
  const char* parts[] = {glslVersionLine(), "precision highp float;\n", defines.c_str(), src};
  glShaderSource(s, 4, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log = infoLog(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::build(const std::string& name, const char* vs, const char* fs, std::string& error,
                    const std::string& defines) {
  std::string log;
  GLuint v = compile(GL_VERTEX_SHADER, vs, defines, log);
  if (!v) {
    error = "shader '" + name + "': vertex stage does not compile: " + log;
    return false;
  }
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, defines, log);
  if (!f) {
    glDeleteShader(v);
    error = "shader '" + name + "': fragment stage does not compile: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; the driver frees it once the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "shader '" + name + "' does not link: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(p);
    return false;
  }
  // The old program is replaced only after the new one has linked, so a failed rebuild leaves it
  // usable. Cached locations belong to the old program and must go with it.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  locs_.clear();
  return true;
}

GLint Program::loc(const char* uniform) {
  auto it = locs_.find(uniform);
  if (it != locs_.end()) return it->second;
  // A result of -1 is cached as well, so unknown names ask the driver only once.
  GLint l = glGetUniformLocation(id_, uniform);
  locs_.emplace(uniform, l);
  return l;
}

}  // namespace eng::gl
