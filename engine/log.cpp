/*
 * Filters, escapes and delivers log lines. The four level functions all pass through write, which
 * gives the escaped line to the sink if one is set and otherwise prints it to stderr. The sink and
 * the threshold live in function-local statics, so they are ready even when another file logs
 * during static initialisation.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}

LogLevel& threshold() {
    static LogLevel least = LogLevel::Info;
    return least;
}

// Length of the valid UTF-8 sequence at text[i] (shortest form, no surrogates, at most
// U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // E0 80..9F would encode a value that fits in two bytes, and ED A0..BF a surrogate (ED A0
        // 80 is U+D800).
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid; checking here keeps the reads
    // below in bounds.
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// Writes exactly two digits, so value must be at most 0xFF: 0x1B after "\\x" gives \x1b.
void appendHex(std::string& out, const char* prefix, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
}

void write(LogLevel level, std::string_view message) {
    // The threshold applies only without a sink.
    if (!sink() && level < threshold()) return;  // nobody reads it: nothing to escape
    const std::string line = escapeControls(message);
    if (sink()) {
        sink()(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // The message is an argument, not the format, so a % in it prints as it stands.
    std::fprintf(stderr, "tolvek: %s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}
}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += text[i++];
            continue;
        }
        if (c < 0x80) {  // C0 controls and DEL
            appendHex(out, "\\x", c);
            ++i;
            continue;
        }
        const std::size_t n = utf8Length(text, i);
        // Only one byte is consumed, so good text after a broken lead survives: E2 41 becomes
        // \xe2A.
        if (n == 0) {
            appendHex(out, "\\x", c);
            ++i;
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            appendHex(out, "\\u00", static_cast<unsigned char>(text[i + 1]));  // U+0080..U+009F
            i += 2;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

void logVerbose(std::string_view message) {
    write(LogLevel::Verbose, message);
}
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
void setLogThreshold(LogLevel least) {
    threshold() = least;
}
LogLevel logThreshold() {
    return threshold();
}

}  // namespace engine
