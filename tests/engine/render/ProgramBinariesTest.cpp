// A program linked once comes back from the binary kept for it, and draws what the compiled one drew; a
// binary kept for other sources, a damaged one, one of another key under the same name or none at all gives
// no program, so the caller compiles the sources instead.
#include "engine/render/ProgramBinaries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "engine/platform/Window.h"
#include "engine/render/GL.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// One triangle covers the whole target without a vertex buffer: ids 0, 1 and 2 give the corners
// (-1, -1), (3, -1) and (-1, 3).
const std::string kVertex = R"(#version 330 core
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
const std::string kFragment = R"(#version 330 core
uniform vec4 uTone;
out vec4 fragColor;
void main() { fragColor = uTone.rgba; }
)";
// as long as kFragment, so that a file of one under the other's name lines up field by field
const std::string kOtherFragment = R"(#version 330 core
uniform vec4 uTone;
out vec4 fragColor;
void main() { fragColor = uTone.bgra; }
)";

// Compile status is not read here; a shader that failed to compile makes the link fail, which
// LinkSources checks.
GLuint Compile(GLenum type, const std::string& source) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// Links a program straight through GL, without ShaderProgram, so that the tests decide when a
// binary is stored or loaded. The caller owns the program and deletes it.
GLuint LinkSources(const std::string& vertex, const std::string& fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

class ProgramBinariesTest : public test::OffscreenGl {
protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("jl-program-binaries-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left, since the tests count
        // on an empty folder.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        SetProgramBinaryDirectory(dir_);
        // A core profile context refuses to draw without a bound vertex array, even when the
        // shader reads no attributes.
        glGenVertexArrays(1, &vao_);
    }
    void TearDown() override {
        // GL objects go before the base class tears down the context they belong to.
        glDeleteVertexArrays(1, &vao_);
        // The folder setting is shared by the whole process; cleared, it keeps later tests from
        // storing into a deleted folder.
        SetProgramBinaryDirectory({});
        std::filesystem::remove_all(dir_);
        OffscreenGl::TearDown();
    }

    // Clears the target, draws with the given program and returns the middle pixel. The tone has a
    // different value in each channel, so kFragment gives (64, 128, 191) where kOtherFragment
    // would give (191, 128, 64), and a mix-up of the two shows.
    glm::u8vec4 Draw(GLuint program) {
        target_->Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glUniform4f(glGetUniformLocation(program, "uTone"), 0.25f, 0.5f, 0.75f, 1.0f);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
        return Pixel(kWidth / 2, kHeight / 2);
    }

    std::filesystem::path dir_;
    GLuint vao_ = 0;
};

TEST_F(ProgramBinariesTest, AStoredProgramComesBackLinkedAndDrawsAsTheCompiledOne) {
    const GLuint compiled = LinkSources(kVertex, kFragment);
    EXPECT_EQ(LoadProgramBinary(kVertex, kFragment), 0u);  // nothing kept yet
    StoreProgramBinary(compiled, kVertex, kFragment);
    ASSERT_TRUE(std::filesystem::exists(ProgramBinaryFile(kVertex, kFragment)));

    const GLuint loaded = LoadProgramBinary(kVertex, kFragment);
    ASSERT_NE(loaded, 0u);
    // Loading makes a new program object, so both must be deleted.
    EXPECT_NE(loaded, compiled);
    EXPECT_EQ(Draw(loaded), Draw(compiled));
    EXPECT_EQ(Draw(loaded), glm::u8vec4(64, 128, 191, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(loaded);
    glDeleteProgram(compiled);
}

// Each case stores the binary for kOtherFragment, spoils the folder in one way, then looks up a
// program. The result must be 0 each time, and fileStays tells whether a file for the sources
// looked up is there afterwards. In the first case there never was one.
TEST_F(ProgramBinariesTest, WhatWasNotStoredForTheseSourcesOnThisDriverGivesNoProgram) {
    const std::filesystem::path stored = ProgramBinaryFile(kVertex, kOtherFragment);
    const std::filesystem::path mine = ProgramBinaryFile(kVertex, kFragment);
    const auto size = [&] { return std::filesystem::file_size(stored); };
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const std::string& fragment;  // the sources looked for
        bool fileStays;               // a binary the driver refused is deleted, other files are not
    };
    const Case cases[] = {
        {"only other sources kept", [] {}, kFragment, false},
        {"the driver's binary damaged",
         [&] {
             // Opening for both reading and writing keeps the contents; for writing alone it would
             // empty the file. The eight bytes replace the last eight, so the length stays right
             // and only the data is wrong.
             std::fstream f(stored, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(size() - 8));
             f.write("garbage!", 8);
         },
         kOtherFragment, false},
        {"the driver's binary cut short", [&] { std::filesystem::resize_file(stored, size() - 16); },
         kOtherFragment, false},
        {"another key's file under this one's name", [&] { std::filesystem::copy_file(stored, mine); },
         kFragment, true},
        {"a format the driver does not take",
         [&] {
             // the layout: magic, layout, the key's length, the key, then the format
             std::fstream f(stored, std::ios::in | std::ios::out | std::ios::binary);
             // Magic and layout take four bytes each, so the key's length is at offset 8, the key
             // starts at 12 and the format follows at 12 + keyLength.
             uint32_t keyLength = 0;
             f.seekg(8);
             f.read(reinterpret_cast<char*>(&keyLength), sizeof keyLength);
             const uint32_t unknown = 0x7fff0001;
             // A stream open both ways needs a seek between reading and writing, and this one
             // serves for that too.
             f.seekp(12 + keyLength);
             f.write(reinterpret_cast<const char*>(&unknown), sizeof unknown);
         },
         kOtherFragment, true},
    };
    const GLuint other = LinkSources(kVertex, kOtherFragment);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder: copy_file would throw if its target were left
        // from before, and a spoilt file must not reach the next case.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        StoreProgramBinary(other, kVertex, kOtherFragment);
        ASSERT_TRUE(std::filesystem::exists(stored));
        c.spoil();
        EXPECT_EQ(LoadProgramBinary(kVertex, c.fragment), 0u);
        EXPECT_EQ(std::filesystem::exists(ProgramBinaryFile(kVertex, c.fragment)), c.fileStays);
        // A format the driver does not take makes glProgramBinary raise a GL error. The loader has
        // to clear it or avoid it, or the next caller to check would be blamed.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // with no folder set, nothing is kept (not even in the folder the test runs in) and nothing is looked for
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetProgramBinaryDirectory({});
    const std::filesystem::path here = ProgramBinaryFile(kVertex, kOtherFragment);  // a relative name
    // Removes any file left by an earlier run, so that the check below speaks only of this store.
    std::filesystem::remove(here);
    StoreProgramBinary(other, kVertex, kOtherFragment);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    EXPECT_FALSE(std::filesystem::exists(here));
    std::filesystem::remove(here);
    EXPECT_EQ(LoadProgramBinary(kVertex, kOtherFragment), 0u);
    glDeleteProgram(other);
}

// Fills the folder to exactly kMaxProgramBinaries: the used binary plus one filler fewer than the
// limit. Loading the used one renews its time, so when one more is stored, filler1 at 900 s is the
// oldest and the one to go.
TEST_F(ProgramBinariesTest, AFullFolderLosesTheBinariesUsedLeastRecently) {
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto age = [&](const std::filesystem::path& file, int seconds) {
        std::filesystem::last_write_time(file, now - std::chrono::seconds(seconds));
    };
    const GLuint used = LinkSources(kVertex, kFragment), added = LinkSources(kVertex, kOtherFragment);
    StoreProgramBinary(used, kVertex, kFragment);
    const std::filesystem::path usedFile = ProgramBinaryFile(kVertex, kFragment);
    // The oldest of the binaries, so it would be the first to go if loading did not renew its
    // time.
    age(usedFile, 1000);
    // the folder filled up by other sources since, the oldest of them older than the rest
    for (size_t i = 1; i < kMaxProgramBinaries; ++i) {
        const std::filesystem::path filler = dir_ / ("filler" + std::to_string(i) + ".bin");
        std::ofstream(filler) << "a binary of other sources";
        age(filler, i == 1 ? 900 : 500);
    }
    // a write cut short by a crash is no binary, however old
    const std::filesystem::path partial = dir_ / "0123456789abcdef.bin.part77";
    // Its name does not end in .bin. It is older than everything else, so it would be deleted
    // first if it were taken for a binary.
    std::ofstream(partial) << "half a binary";
    age(partial, 2000);
    const GLuint loaded = LoadProgramBinary(kVertex, kFragment);  // used again now
    ASSERT_NE(loaded, 0u);
    StoreProgramBinary(added, kVertex, kOtherFragment);

    EXPECT_TRUE(std::filesystem::exists(usedFile));
    EXPECT_TRUE(std::filesystem::exists(ProgramBinaryFile(kVertex, kOtherFragment)));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "filler1.bin"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "filler2.bin"));
    EXPECT_TRUE(std::filesystem::exists(partial));
    const auto files = std::distance(std::filesystem::directory_iterator(dir_), {});
    // The limit's worth of binaries plus the partial file, which does not count towards the limit.
    EXPECT_EQ(static_cast<size_t>(files), kMaxProgramBinaries + 1);
    for (const GLuint p : {used, added, loaded}) glDeleteProgram(p);
}

TEST_F(ProgramBinariesTest, AShaderProgramBuiltAgainLinksFromTheBinaryItsFirstBuildKept) {
    // Drops the #version line, because ShaderProgram puts its own header in front of the body.
    const auto body = [](const std::string& source) { return source.substr(source.find('\n') + 1); };
    const auto draw = [&](const ShaderProgram& p) {
        target_->Bind();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        p.Use();
        p.Set("uTone", glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        return Pixel(kWidth / 2, kHeight / 2);
    };
    const std::string header = GlslHeader(false);
    // The file is found by the full sources, so this must be the same text ShaderProgram links,
    // header included, or the name would not match.
    const std::filesystem::path file = ProgramBinaryFile(header + body(kVertex), header + body(kFragment));
    glm::u8vec4 compiled;
    {
        // The block ends this program's life before the second is built, so the file is what
        // carries over between them.
        const ShaderProgram first("Test/Tone", body(kVertex), body(kFragment), false);
        ASSERT_TRUE(std::filesystem::exists(file));
        compiled = draw(first);
    }
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // An hour back leaves no doubt that the time was renewed, even where file times are coarse.
    std::filesystem::last_write_time(file, old);
    const ShaderProgram again("Test/Tone", body(kVertex), body(kFragment), false);
    EXPECT_GT(std::filesystem::last_write_time(file), old);  // loading the binary marks it as used
    EXPECT_EQ(draw(again), compiled);
    EXPECT_EQ(compiled, glm::u8vec4(64, 128, 191, 255));
}

// Phones run GLSL ES: binaries are core there, and come back the same way.
TEST(ProgramBinariesEsTest, AnEsProgramComesBackFromItsBinary) {
    std::string why;
    // Needs a GLES context of its own, so it does not use the fixture above and sets up and clears
    // the folder itself. The window must live as long as the GL calls below.
    const std::unique_ptr<Window> window = test::OffscreenEsWindow(32, 32, &why);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("jl-program-binaries-es-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    SetProgramBinaryDirectory(dir);
    // GLSL ES has no default float precision in fragment shaders, so without the precision line
    // kFragment's vec4 would not compile.
    const std::string es = "#version 300 es\nprecision highp float;\n";
    // #version has to come first, so the desktop line is cut off and replaced, not added to.
    const std::string vertex = es + kVertex.substr(kVertex.find('\n') + 1);
    const std::string fragment = es + kFragment.substr(kFragment.find('\n') + 1);
    const GLuint compiled = LinkSources(vertex, fragment);
    StoreProgramBinary(compiled, vertex, fragment);
    const GLuint loaded = LoadProgramBinary(vertex, fragment);
    EXPECT_NE(loaded, 0u);
    glDeleteProgram(loaded);
    glDeleteProgram(compiled);
    SetProgramBinaryDirectory({});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
