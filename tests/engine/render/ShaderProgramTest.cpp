/*
 * Tests shader handling at two depths: splitting a file into stages and building each stage's
 * text, which needs no GL context, and compiling and linking, which runs on a headless one. The
 * shaders on disk go through once per GL flavour; the inline sources are either broken on purpose
 * or small enough to check by hand. Failure checks share a pattern: open a LogCapture, make the
 * call that must fail, then search the log for the file's name together with the reason. The
 * wording of those errors is therefore part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/gl/ShaderProgram.h"
#include "tests/engine/render/GlTestSupport.h"

namespace ah {
namespace {

using test::GlTest;

// Both strings must occur in the same Error entry, so a name in one message and a reason in
// another do not count. Leaving out b searches for a alone, since an empty string is found in any
// message.
bool logHas(std::string_view a, std::string_view b = {}) {
  for (const auto& e : Log::entries()) {
    if (e.level == LogLevel::Error && e.message.find(a) != std::string::npos &&
        e.message.find(b) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Directory iteration has no specified order, so the paths are sorted to keep runs comparable. The
// extension must match exactly, which leaves out ".glslh" include files: they are not whole
// programs.
std::vector<std::string> contentShaders() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test::shaderDir())) {
    if (entry.is_regular_file() && entry.path().extension() == ".glsl") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class ContentShaders : public ::testing::TestWithParam<GlApi> {};

TEST_P(ContentShaders, EveryShaderFileCompilesAndLinks) {
  HeadlessOptions options;
  options.api = GetParam();
  options.width = options.height = 8;
  std::string error;
  auto context = GlContext::createHeadless(options, &error);
  // For Desktop the assertion fails and leaves the test here; for Es it holds and control goes on
  // to the skip. The context is not passed to load() below, yet it must outlive the loop, because
  // GL calls act on the thread's current context.
  if (!context) {
    // Desktop GL is what CI and players run: its absence fails. ES is checked when offered.
    ASSERT_EQ(GetParam(), GlApi::Es) << "no headless OpenGL context: " << error;
    GTEST_SKIP() << "the driver offers no OpenGL ES 3.0 context: " << error;
  }
  const auto files = contentShaders();
  // Without this a wrong or empty directory would run the loop zero times and the test would pass
  // having compiled nothing.
  ASSERT_GE(files.size(), 5u) << "shaders expected in " << test::shaderDir();
  for (const auto& file : files) {
    LogCapture capture;
    auto program = ShaderProgram::load(file);
    EXPECT_TRUE(program) << file << ":\n" << (Log::entries().empty() ? "" : Log::entries().back().message);
  }
}

// The lambda names the instances, giving ".../Es" and ".../Desktop" where gtest would otherwise
// append 0 and 1. The names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Flavours, ContentShaders, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const auto& i) { return i.param == GlApi::Es ? "Es" : "Desktop"; });

TEST(ShaderSource, MalformedFilesAreRejectedNamingTheFile) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The geometry marker is unknown and the second vertex marker is a repeat, and both get the same
  // message. The last two rows fail differently: the quoted include is well formed but the
  // resolver below finds nothing for it, while the unquoted one is wrong in its syntax.
  const Case cases[] = {
      {"#shader vertex\nvoid main() {}\n", "needs both"},
      {"#shader vertex\nvoid main(){}\n#shader geometry\n", "unknown or repeated stage marker"},
      {"#shader vertex\nvoid main(){}\n#shader vertex\n", "unknown or repeated stage marker"},
      {"#version 330 core\n#shader vertex\n#shader fragment\n", "leave out #version"},
      {"#shader vertex\n#include \"Nowhere.glslh\"\n#shader fragment\n", "cannot include 'Nowhere.glslh'"},
      {"#shader vertex\n#include Fog.glslh\n#shader fragment\n", "write includes as"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    EXPECT_FALSE(ShaderSource::parse(c.text, "bad.glsl", [](std::string_view) { return std::nullopt; }))
        << c.text;
    EXPECT_TRUE(logHas("bad.glsl", c.expected)) << c.text;
  }
}

TEST(ShaderSource, StagesGetTheirFlavoursVersionAndKeepFileLineNumbers) {
  auto s = ShaderSource::parse("// shared\n#shader vertex\nV\n#shader fragment\nF\n", "x.glsl");
  ASSERT_TRUE(s);
  const std::string es = s->stageText(ShaderStage::Fragment, GlApi::Es);
  EXPECT_TRUE(es.starts_with("#version 300 es\n"));
  // GLSL ES gives fragment shaders no default precision for float, so the generated header has to
  // set one.
  EXPECT_NE(es.find("precision highp float;"), std::string::npos);
  EXPECT_NE(es.find("#line 5\nF"), std::string::npos) << es;
  const std::string desktop = s->stageText(ShaderStage::Vertex, GlApi::Desktop);
  EXPECT_TRUE(desktop.starts_with("#version 330 core\n"));
  EXPECT_NE(desktop.find("// shared"), std::string::npos);
  EXPECT_NE(desktop.find("#line 3\nV"), std::string::npos) << desktop;
  // The capital F occurs only in the fragment body, so finding it here would mean one stage's code
  // had leaked into the other.
  EXPECT_EQ(desktop.find('F'), std::string::npos);
}

TEST_F(GlTest, ShaderCompileAndLinkErrorsNameTheFileAndStage) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"#shader vertex\nvoid main() { gl_Position = vec4(0.0); }\n#shader fragment\nout vec4 o;\n"
       "void main() { o = undefinedThing; }\n",
       "fragment stage does not compile as GLSL 3.30"},
      {"#shader vertex\nvoid main() { gl_Position = vec4(0.0) }\n#shader fragment\nout vec4 o;\n"
       "void main() { o = vec4(1.0); }\n",
       "vertex stage does not compile"},
      // Each stage compiles alone, but the two disagree on the type of a varying.
      {"#shader vertex\nout vec2 vX;\nvoid main() { vX = vec2(1.0); gl_Position = vec4(0.0); }\n"
       "#shader fragment\nin vec3 vX;\nout vec4 o;\nvoid main() { o = vec4(vX, 1.0); }\n",
       "does not link"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    auto source = ShaderSource::parse(c.text, "content/shaders/Broken.glsl");
    // Parsing has to succeed: these sources are well formed as files and wrong only as GLSL, so
    // the failure must come from compile().
    ASSERT_TRUE(source);
    EXPECT_FALSE(ShaderProgram::compile(*source, GlApi::Desktop));
    EXPECT_TRUE(logHas("shader 'content/shaders/Broken.glsl'", c.expected)) << c.expected;
  }
}

TEST_F(GlTest, ShaderSamplersGetDistinctUnitsAndUniformsAreListed) {
  // Each uniform feeds the output, because a linker may drop those that do not. uArr is read at
  // its last element, since a driver may report an array only up to the highest element in use:
  // reading uArr[0] instead could give a size of 1, not 3.
  auto source = ShaderSource::parse(
      "#shader vertex\nvoid main() { gl_Position = vec4(0.0); }\n#shader fragment\n"
      "uniform sampler2D _MainTex;\nuniform sampler2D _SecondaryTex;\nuniform float _Intensity;\n"
      "uniform vec4 uArr[3];\nout vec4 o;\n"
      "void main() { o = texture(_MainTex, vec2(0.0)) + texture(_SecondaryTex, vec2(0.0)) * _Intensity + uArr[2]; }\n",
      "units.glsl");
  ASSERT_TRUE(source);
  auto program = ShaderProgram::compile(*source, GlApi::Desktop);
  ASSERT_TRUE(program);
  const UniformInfo* a = program->uniform("_MainTex");
  const UniformInfo* b = program->uniform("_SecondaryTex");
  ASSERT_TRUE(a && b);
  // Two samplers on one unit would both read the texture bound last.
  EXPECT_NE(a->textureUnit, b->textureUnit);
  // GL itself reports the array as "uArr[0]"; the lookup has to work with the plain name.
  ASSERT_TRUE(program->uniform("uArr"));
  EXPECT_EQ(program->uniform("uArr")->arraySize, 3);
  EXPECT_EQ(program->uniform("_Intensity")->type, UniformType::Float);
  EXPECT_FALSE(program->has("nothing"));
}

}  // namespace
}  // namespace ah
