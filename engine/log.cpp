#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
void write(LogLevel level, std::string_view message) {
    if (sink()) {
        sink()(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::fprintf(stderr, "tolvek: %s%.*s\n", prefix, static_cast<int>(message.size()),
                 message.data());
}
}  // namespace

void logInfo(std::string_view message) {
    write(LogLevel::Info, message);
}
void logWarning(std::string_view message) {
    write(LogLevel::Warning, message);
}
void logError(std::string_view message) {
    write(LogLevel::Error, message);
}
void setLogSink(LogSink s) {
    sink() = std::move(s);
}

}  // namespace engine
