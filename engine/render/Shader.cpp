/*
 * Builds a GL program from a pair of GLSL bodies and sets its uniforms. The constructor puts the
 * desktop or ES header before both bodies, asks for a stored binary of those two texts and
 * compiles and links only when that returns 0, then locates the frame uniforms. Setters by name go
 * through Location, which remembers what it found, and end in the SetAt overloads. Those write to
 * whichever program is current in GL, so Use has to come before them.
 */
#include "engine/render/Shader.h"

#include <glm/gtc/type_ptr.hpp>
#include <iterator>

#include "engine/render/GL.h"
#include "engine/render/ProgramBinaries.h"

namespace engine {

std::string GlslHeader(bool es) {
    // SCREEN_LINEAR marks values that are linear on the screen already (a flat overlay's, a billboard's),
    // which spares a software rasteriser the perspective division per pixel. GLSL ES 3.00 has no such
    // qualifier; there the usual interpolation gives the same values.
    if (es)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision mediump "
               "sampler2D;\n#define SCREEN_LINEAR\n";
    return "#version 330 core\n#define SCREEN_LINEAR noperspective\n";
}

namespace {
// The caller owns the returned shader object and has to delete it. On failure it is deleted here,
// after its log is read, since the log goes with the object; the log is cut at 4095 characters.
uint32_t Compile(const std::string& name, GLenum type, const std::string& source) {
    const GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw ShaderError("shader \"" + name + "\" (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          ") does not compile: " + log);
    }
    return s;
}
// Compiles both stages and links them, keeping the program's binary for the next launch.
GLuint Link(const std::string& name, const std::string& vertex, const std::string& fragment) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    // When the fragment stage throws, nothing else would free the vertex shader already compiled,
    // so it is deleted before the exception goes on.
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Comes before the link because GL takes a hint about fetching a program's binary into account
    // when it links.
    AskForProgramBinary(program);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion and frees it along with the program, so both
    // can be let go here whether or not the link succeeds.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw ShaderError("shader \"" + name + "\" does not link: " + log);
    }
    StoreProgramBinary(program, vertex, fragment);
    return program;
}
}  // namespace

ShaderProgram::ShaderProgram(std::string name, const std::string& vertexBody, const std::string& fragmentBody,
                             bool es)
    : name_(std::move(name)) {
    const std::string header = GlslHeader(es);
    const std::string vertex = header + vertexBody, fragment = header + fragmentBody;
    program_ = LoadProgramBinary(vertex, fragment);
    generation_ = LiveGlGeneration();
    if (program_ == 0) program_ = Link(name_, vertex, fragment);
    // Entry i belongs to FrameUniform value i. The assertion compares only the counts, so a new
    // uniform has to go at the same place in both lists. A name this program does not use gets
    // location -1, which SetAt skips.
    static constexpr const char* kFrameUniformNames[] = {
        "uViewProj",      "uCameraPos", "uToLight",      "uFogColor", "uFogLinear",
        "uCameraForward", "uModel",     "uNormalMatrix", "uJoints",   "uTraced"};
    static_assert(std::size(kFrameUniformNames) == static_cast<size_t>(FrameUniform::Count));
    for (size_t i = 0; i < std::size(kFrameUniformNames); ++i)
        frameLocations_[i] = glGetUniformLocation(program_, kFrameUniformNames[i]);
}

void ShaderProgram::LocateProperties(const std::vector<ShaderProperty>& properties) const {
    propertyLocations_.clear();
    for (const ShaderProperty& p : properties) propertyLocations_.push_back(Location(p.name));
}

ShaderProgram::~ShaderProgram() {
    // The generation noted at construction has to be the live one still; otherwise the program
    // number is left alone.
    if (program_ != 0 && generation_ == LiveGlGeneration()) glDeleteProgram(program_);
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

int ShaderProgram::Location(std::string_view uniform) const {
    for (const auto& [n, loc] : locations_)
        if (n == uniform) return loc;
    // GL needs a terminated string, which a string_view does not promise. A result of -1 is stored
    // as well, so a missing uniform is asked of GL only once.
    const std::string key(uniform);
    const int loc = glGetUniformLocation(program_, key.c_str());
    locations_.emplace_back(key, loc);
    return loc;
}

void ShaderProgram::SetAt(int l, float v) {
    if (l >= 0) glUniform1f(l, v);
}
void ShaderProgram::SetAt(int l, int v) {
    if (l >= 0) glUniform1i(l, v);
}
void ShaderProgram::SetAt(int l, const glm::vec2& v) {
    if (l >= 0) glUniform2fv(l, 1, glm::value_ptr(v));
}
void ShaderProgram::SetAt(int l, const glm::vec3& v) {
    if (l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}
void ShaderProgram::SetAt(int l, const glm::vec4& v) {
    if (l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}
void ShaderProgram::SetAt(int l, const glm::mat3& m) {
    if (l >= 0) glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::SetAt(int l, const glm::mat4& m) {
    if (l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::SetAt(int l, const glm::mat4* m, size_t count) {
    // The count is checked before m[0] is touched, so an empty array may come with a null pointer.
    if (l >= 0 && count > 0)
        glUniformMatrix4fv(l, static_cast<GLsizei>(count), GL_FALSE, glm::value_ptr(m[0]));
}

void ShaderProgram::Set(std::string_view u, float v) const {
    SetAt(Location(u), v);
}
void ShaderProgram::Set(std::string_view u, const glm::vec2& v) const {
    SetAt(Location(u), v);
}
void ShaderProgram::Set(std::string_view u, const glm::vec3& v) const {
    SetAt(Location(u), v);
}
void ShaderProgram::Set(std::string_view u, const glm::vec4& v) const {
    SetAt(Location(u), v);
}
void ShaderProgram::Set(std::string_view u, const glm::mat3& m) const {
    SetAt(Location(u), m);
}
void ShaderProgram::Set(std::string_view u, const glm::mat4& m) const {
    SetAt(Location(u), m);
}
void ShaderProgram::Set(std::string_view u, const glm::mat4* m, size_t count) const {
    SetAt(Location(u), m, count);
}
void ShaderProgram::SetInt(std::string_view u, int v) const {
    SetAt(Location(u), v);
}

}  // namespace engine
