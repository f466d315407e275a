/*
 * Turns one shader text into a linked GL program and sets its uniforms. ShaderSource reads the
 * file, splits it into shared, vertex and fragment text with their starting lines, and joins them
 * again per stage behind a header for the GL flavour. ShaderProgram compiles both stages, links
 * them, then lists the active uniforms and gives samplers their texture units. Callers then call
 * use and set values by name or by a location looked up earlier. A failed step is logged and
 * yields an empty result, so nothing half built reaches the caller.
 */
#include "engine/render/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <fstream>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"

namespace ah {
namespace {

const char* apiName(GlApi api) { return api == GlApi::Es ? "GLSL ES 3.00" : "GLSL 3.30"; }
const char* stageName(ShaderStage s) { return s == ShaderStage::Vertex ? "vertex" : "fragment"; }

UniformType uniformType(GLenum t) {
  switch (t) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Vec2Type;
    case GL_FLOAT_VEC3: return UniformType::Vec3Type;
    case GL_FLOAT_VEC4: return UniformType::Vec4Type;
    case GL_INT:
    // Booleans are set through the integer calls, so they count as Int.
    case GL_BOOL: return UniformType::Int;
    case GL_FLOAT_MAT3: return UniformType::Mat3Type;
    case GL_FLOAT_MAT4: return UniformType::Mat4Type;
    case GL_SAMPLER_2D: return UniformType::Sampler2D;
    case GL_SAMPLER_2D_ARRAY_SHADOW: return UniformType::Sampler2DArrayShadow;
    default: return UniformType::Other;
  }
}

// Shaders and programs have separate query calls, hence the flag. The reported length includes the
// closing null, which the last loop trims along with trailing newlines.
std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    if (program) {
      glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
      glGetShaderInfoLog(object, length, nullptr, log.data());
    }
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Returns 0 on failure, which GL never uses as a shader name, after logging the driver's message
// and deleting the shader. On success the caller owns the shader.
GLuint compileStage(const ShaderSource& source, ShaderStage stage, GlApi api) {
  const std::string text = source.stageText(stage, api);
  GLuint shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
  const char* p = text.c_str();
  glShaderSource(shader, 1, &p, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    Log::errorf("shader '{}': {} stage does not compile as {}:\n{}", source.name, stageName(stage),
                apiName(api), infoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Walks the text once, line by line, with `into` pointing at the section being filled. A marker
// moves `into`, an include pastes its piece there, and ordinary lines are copied unchanged. The
// first bad line ends the parse with nothing returned.
std::optional<ShaderSource> ShaderSource::parse(std::string_view text, std::string name,
                                                const IncludeResolver& include) {
  ShaderSource s;
  s.name = std::move(name);
  std::string* into = &s.common;
  bool sawVertex = false, sawFragment = false;
  int lineNo = 0;
  size_t pos = 0;
  // With `<=`, a text that is empty or ends in a newline yields one last empty line; the break at
  // the bottom then ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNo;
    std::string_view trimmed = line;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    // Dropping '\r' lets files with Windows line ends match the markers, as load reads in binary
    // mode and keeps it.
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r')) {
      trimmed.remove_suffix(1);
    }
    if (trimmed.starts_with("#shader")) {
      std::string_view which = trimmed.substr(7);
      while (!which.empty() && (which.front() == ' ' || which.front() == '\t')) which.remove_prefix(1);
      if (which == "vertex" && !sawVertex) {
        sawVertex = true;
        into = &s.vertex;
        s.vertexLine = lineNo + 1;
      } else if (which == "fragment" && !sawFragment) {
        sawFragment = true;
        into = &s.fragment;
        s.fragmentLine = lineNo + 1;
      } else {
        Log::errorf("shader '{}' line {}: unknown or repeated stage marker '{}' (expected '#shader vertex' or "
                    "'#shader fragment')",
                    s.name, lineNo, trimmed);
        return std::nullopt;
      }
    } else if (trimmed.starts_with("#include")) {
      std::string_view rest = trimmed.substr(8);
      const size_t open = rest.find('"');
      // A missing opening quote carries npos into `close`, so the one test below catches both a
      // missing and an unclosed quote.
      const size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
      if (close == std::string_view::npos) {
        Log::errorf("shader '{}' line {}: write includes as #include \"File.glslh\"", s.name, lineNo);
        return std::nullopt;
      }
      const std::string_view file = rest.substr(open + 1, close - open - 1);
      // With no resolver given, as by default, every include fails here.
      std::optional<std::string> piece = include ? include(file) : std::nullopt;
      if (!piece) {
        Log::errorf("shader '{}' line {}: cannot include '{}'", s.name, lineNo, file);
        return std::nullopt;
      }
      into->append("#line 1\n");
      into->append(*piece);
      into->append(fmt::format("\n#line {}\n", lineNo + 1));
    } else if (trimmed.starts_with("#version")) {
      Log::errorf("shader '{}' line {}: leave out #version; it is chosen per GL flavour", s.name, lineNo);
      return std::nullopt;
    } else {
      into->append(line);
      into->push_back('\n');
    }
    // Stops after the final line, which has no newline after it.
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (!sawVertex || !sawFragment) {
    Log::errorf("shader '{}': needs both a '#shader vertex' and a '#shader fragment' section", s.name);
    return std::nullopt;
  }
  return s;
}

std::optional<ShaderSource> ShaderSource::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::errorf("shader '{}': cannot open the file", path);
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // Keeps the trailing slash: "shaders/Lit.glsl" gives "shaders/". A path without a slash gives an
  // empty folder, so pieces are then looked up in the working directory.
  const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  auto include = [&folder](std::string_view file) -> std::optional<std::string> {
    // Pieces are flat text: they may not include further pieces or hold stage markers.
    std::ifstream piece(folder + std::string(file), std::ios::binary);
    if (!piece) return std::nullopt;
    std::stringstream text;
    text << piece.rdbuf();
    return text.str();
  };
  return parse(ss.str(), path, include);
}

// GLSL wants #version ahead of everything else, so the flavour's header leads, followed by the
// stage define, the shared text and the stage's own text.
std::string ShaderSource::stageText(ShaderStage stage, GlApi api) const {
  std::string out;
  if (api == GlApi::Es) {
    // Fragment shaders have no default float precision in ES; samplers default to lowp.
    out = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump sampler2D;\n"
          "#define AH_GLES 1\n";
  } else {
    out = "#version 330 core\n#define AH_GLES 0\n";
  }
  out += stage == ShaderStage::Vertex ? "#define AH_VERTEX 1\n" : "#define AH_FRAGMENT 1\n";
  // #line keeps driver messages pointing at lines of the file itself.
  out += fmt::format("#line {}\n", commonLine);
  out += common;
  out += fmt::format("#line {}\n", stage == ShaderStage::Vertex ? vertexLine : fragmentLine);
  out += stage == ShaderStage::Vertex ? vertex : fragment;
  return out;
}

ShaderProgram::ShaderProgram(unsigned id, std::string name, GlApi api) : id_(id), name_(std::move(name)), api_(api) {}

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

// Needs a current context of the flavour given in `api`. On each failure path the GL objects made
// so far are deleted before returning null.
std::unique_ptr<ShaderProgram> ShaderProgram::compile(const ShaderSource& source, GlApi api) {
  GLuint vs = compileStage(source, ShaderStage::Vertex, api);
  if (!vs) return nullptr;
  GLuint fs = compileStage(source, ShaderStage::Fragment, api);
  if (!fs) {
    glDeleteShader(vs);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Fixed attribute slots shared by every mesh; GLSL ES 3.00 also accepts layout(location).
  glBindAttribLocation(program, 0, "aPosition");
  glBindAttribLocation(program, 1, "aNormal");
  glBindAttribLocation(program, 2, "aUv");
  glBindAttribLocation(program, 3, "aColor");
  // Instanced batches: a mat4 taking slots 4..7.
  glBindAttribLocation(program, 4, "aModel");
  // Attribute slots take effect only when a program is linked, so the bindings above have to come
  // first.
  glLinkProgram(program);
  // The linked program no longer needs its shaders. Detaching them lets the deletes below free
  // them now; attached, they would last as long as the program.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    Log::errorf("shader '{}': does not link as {}:\n{}", source.name, apiName(api), infoLog(program, true));
    glDeleteProgram(program);
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> p(new ShaderProgram(program, source.name, api));
  p->readUniforms();
  return p;
}

// The context is checked first because its flavour decides which header the source is compiled
// with.
std::unique_ptr<ShaderProgram> ShaderProgram::load(const std::string& path) {
  GlContext* context = GlContext::current();
  if (!context) {
    Log::errorf("shader '{}': no OpenGL context is current", path);
    return nullptr;
  }
  auto source = ShaderSource::load(path);
  if (!source) return nullptr;
  return compile(*source, context->api());
}

// Fills uniforms_ and locations_ once, right after linking. glUniform1i writes to the program in
// use, so this one is made current for the loop; afterwards no program is in use, and callers must
// call use before setting anything.
void ShaderProgram::readUniforms() {
  GLint count = 0, maxLength = 0;
  glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(id_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  std::string buffer(static_cast<size_t>(maxLength > 0 ? maxLength : 1), '\0');
  glUseProgram(id_);
  int unit = 0;
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(id_, static_cast<GLuint>(i), maxLength, &length, &size, &type, buffer.data());
    std::string name(buffer.data(), static_cast<size_t>(length));
    // GL reports an array under its first element, so "weights[0]" is stored as "weights" and
    // found by its plain name.
    if (name.size() > 3 && name.ends_with("[0]")) name.resize(name.size() - 3);
    UniformInfo info;
    info.location = glGetUniformLocation(id_, name.c_str());
    if (info.location < 0) continue;  // members of uniform blocks
    info.name = name;
    info.type = uniformType(type);
    info.arraySize = size;
    if (info.type == UniformType::Sampler2D || info.type == UniformType::Sampler2DArrayShadow) {
      // Units follow GL's order of active uniforms, not the order in the file, so ask textureUnit
      // for them and do not assume numbers.
      info.textureUnit = unit++;
      // The program remembers this value, so later draws only have to bind textures to the unit.
      glUniform1i(info.location, info.textureUnit);
    }
    locations_[info.name] = info.location;
    uniforms_.push_back(std::move(info));
  }
  glUseProgram(0);
}

void ShaderProgram::use() const { glUseProgram(id_); }

// Names found at link time come straight from the map. Others, such as a single array element
// "weights[2]", cost one driver query, and the answer is kept even when it is -1.
int ShaderProgram::location(std::string_view name) const {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const std::string key(name);
  const int loc = glGetUniformLocation(id_, key.c_str());
  locations_.emplace(key, loc);
  return loc;
}

// A linear search that returns null for unknown names. The pointer stays valid for the program's
// life, as uniforms_ is filled only during compile.
const UniformInfo* ShaderProgram::uniform(std::string_view name) const {
  for (const auto& u : uniforms_) {
    if (u.name == name) return &u;
  }
  return nullptr;
}

// The static setters write to whichever program is in use, so the location must come from that
// same program. Negative locations are skipped, which lets an absent uniform pass through
// unchecked.
void ShaderProgram::set(int l, float v) {
  if (l >= 0) glUniform1f(l, v);
}
void ShaderProgram::set(int l, int v) {
  if (l >= 0) glUniform1i(l, v);
}
void ShaderProgram::set(int l, const glm::vec2& v) {
  if (l >= 0) glUniform2fv(l, 1, glm::value_ptr(v));
}
void ShaderProgram::set(int l, const glm::vec3& v) {
  if (l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}
void ShaderProgram::set(int l, const glm::vec4& v) {
  if (l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}
// GL_FALSE means no transpose: glm stores matrices column by column, as GL expects.
void ShaderProgram::set(int l, const glm::mat3& v) {
  if (l >= 0) glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::set(int l, const glm::mat4& v) {
  if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(v));
}
// `count` is in vectors, not floats. With a count of 0, `v` is not dereferenced, so an empty array
// needs no special case.
void ShaderProgram::setArray(int l, const glm::vec4* v, int count) {
  if (l >= 0 && count > 0) glUniform4fv(l, count, glm::value_ptr(*v));
}
void ShaderProgram::setArray(int l, const float* v, int count) {
  if (l >= 0 && count > 0) glUniform1fv(l, count, v);
}
void ShaderProgram::setArray(int l, const glm::mat4* v, int count) {
  if (l >= 0 && count > 0) glUniformMatrix4fv(l, count, GL_FALSE, glm::value_ptr(*v));
}

// A uniform that is not a sampler also gives -1, the default left in its record.
int ShaderProgram::textureUnit(std::string_view name) const {
  const UniformInfo* u = uniform(name);
  return u ? u->textureUnit : -1;
}

// Ignores the -1 that textureUnit returns for a missing sampler. The unit stays active afterwards,
// so later texture binds land on it until another is chosen.
void ShaderProgram::bindUnit(int unit, unsigned textureId) {
  if (unit < 0) return;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, textureId);
}

// The program need not be in use: its sampler already holds the unit number, and binding a texture
// changes only context state.
bool ShaderProgram::bindTexture(std::string_view name, unsigned textureId) const {
  const UniformInfo* u = uniform(name);
  if (!u || u->textureUnit < 0) return false;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u->textureUnit));
  glBindTexture(GL_TEXTURE_2D, textureId);
  return true;
}

}  // namespace ah
