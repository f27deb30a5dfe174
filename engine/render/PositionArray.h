// A vertex array of bare positions, refilled for each draw: for shapes made anew every frame, such as the
// sky's triangles or a debug drawing of the nav mesh, whose programs read the position as input 0 and
// nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>

namespace engine {

class PositionArray {
public:
    PositionArray() = default;
    ~PositionArray();
    PositionArray(const PositionArray&) = delete;
    PositionArray& operator=(const PositionArray&) = delete;

    // Binds the array with `positions` in its buffer, ready to draw; needs a live context. The buffer grows
    // to the largest fill and is kept, so a steady stream of fills allocates nothing.
    void Fill(std::span<const glm::vec2> positions) { Fill(positions.data(), positions.size_bytes(), 2); }
    void Fill(std::span<const glm::vec3> positions) { Fill(positions.data(), positions.size_bytes(), 3); }

private:
    void Fill(const void* data, size_t bytes, int components);

    uint32_t vao_ = 0, vbo_ = 0, generation_ = 0;
    size_t capacity_ = 0;  // bytes the buffer holds
    int components_ = 0;   // floats per position, as input 0 reads them
};

}  // namespace engine
