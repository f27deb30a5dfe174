/*
 * Wraps one GL query that counts fragment shader runs. Begin and End must alternate, and the flags
 * they set decide when the count may be read; misuse throws std::logic_error.
 */
#include "engine/render/PipelineStatistics.h"

#include <stdexcept>

#include "engine/render/GL.h"

namespace engine {

bool PipelineStatistics::Supported() {
    // The generation is tested first, so the extension is looked up only with a live context.
    return LiveGlGeneration() != 0 && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
}

PipelineStatistics::PipelineStatistics() : generation_(LiveGlGeneration()) {
    if (!Supported()) throw std::runtime_error("this GL context cannot count pipeline statistics");
    glGenQueries(1, &query_);
}

PipelineStatistics::~PipelineStatistics() {
    if (generation_ != LiveGlGeneration()) return;  // the context and its queries are gone
    // A count still running is ended before its query is deleted.
    if (running_) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    glDeleteQueries(1, &query_);
}

void PipelineStatistics::Begin() {
    if (running_) throw std::logic_error("PipelineStatistics::Begin while already counting");
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query_);
    running_ = true;
}

void PipelineStatistics::End() {
    if (!running_) throw std::logic_error("PipelineStatistics::End without Begin");
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    running_ = false;
    counted_ = true;
}

uint64_t PipelineStatistics::FragmentShaderInvocations() const {
    // A new Begin hides the previous result until its own End.
    if (running_ || !counted_) throw std::logic_error("PipelineStatistics: no finished count to read");
    GLuint64 count = 0;
    glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &count);  // waits until the GPU has it
    return count;
}

}  // namespace engine
