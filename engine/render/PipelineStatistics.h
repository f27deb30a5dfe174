// Counts the GPU's own work between Begin and End with pipeline statistics queries: how many times the
// fragment shader ran. These counts do not move with the machine's load, unlike frame times.
#pragma once

#include <cstdint>

namespace engine {

class PipelineStatistics {
public:
    // Whether the live context can count (it needs GL_ARB_pipeline_statistics_query).
    static bool Supported();

    // Needs a live GL context that Supported() accepted; throws std::runtime_error otherwise.
    PipelineStatistics();
    ~PipelineStatistics();
    PipelineStatistics(const PipelineStatistics&) = delete;
    PipelineStatistics& operator=(const PipelineStatistics&) = delete;

    // Starts counting; one count at a time.
    void Begin();
    // Stops counting; the GPU may still be working on what was counted.
    void End();
    // Fragment shader runs between the last Begin and End; waits for the GPU to finish them.
    uint64_t FragmentShaderInvocations() const;

private:
    uint32_t query_ = 0;
    uint32_t generation_ = 0;
    bool running_ = false;
    bool counted_ = false;
};

}  // namespace engine
