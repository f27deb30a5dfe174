/*
 * Passes each line to a replaceable sink, or to stderr while the sink is empty.
 */
#include "engine/core/DebugLog.h"

#include <cstdio>

namespace engine {

namespace {
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
}  // namespace

void DebugLog(std::string_view line) {
    if (Sink()) {
        Sink()(line);
        return;
    }
    // A string_view need not end in a null, so its length limits the print.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void SetDebugLogSink(std::function<void(std::string_view)> sink) {
    Sink() = std::move(sink);
}

}  // namespace engine
