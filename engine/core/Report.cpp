/*
 * Hands each misuse message to the installed sink, or prints it to stderr when none is set.
 */
#include "engine/core/Report.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
MisuseSink& Sink() {
    static MisuseSink sink;
    return sink;
}
}  // namespace

void ReportMisuse(std::string_view message) {
    if (const MisuseSink& sink = Sink()) {
        sink(message);
        return;
    }
    // The length is passed because a string_view need not be null-terminated.
    std::fprintf(stderr, "engine: %.*s\n", static_cast<int>(message.size()), message.data());
}

MisuseSink SetMisuseSink(MisuseSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace engine
