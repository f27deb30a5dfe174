/*
 * Uploads positions into one vertex array and buffer, made on the first fill and made again once
 * the GL context they belonged to has been replaced.
 */
#include "engine/render/PositionArray.h"

#include <algorithm>

#include "engine/render/GL.h"

namespace engine {

PositionArray::~PositionArray() {
    if (vao_ == 0 || generation_ != LiveGlGeneration()) return;  // never made, or gone with its context
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void PositionArray::Fill(const void* data, size_t bytes, int components) {
    // Names from an earlier context mean nothing in this one, so they are overwritten without
    // deletion; the zeroed sizes then force new storage and a new attribute layout below.
    if (vao_ == 0 || generation_ != LiveGlGeneration()) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        generation_ = LiveGlGeneration();
        capacity_ = 0;
        components_ = 0;
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (bytes > capacity_) {
        // At least doubles: with 96 bytes held, a fill of 120 makes room for 192.
        capacity_ = std::max(bytes, 2 * capacity_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    // Growing the storage keeps the buffer's name, so the attribute stays valid; only a switch
    // between vec2 and vec3 sets it again.
    if (components != components_) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE,
                              components * static_cast<GLsizei>(sizeof(float)), nullptr);
        components_ = components;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace engine
