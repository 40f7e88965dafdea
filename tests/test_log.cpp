// Log lines: outside text in a message cannot reach the terminal as control sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

TEST(Log, ControlCharactersAreEscaped) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"twinkle", "twinkle"},
        {"a\x1b[2J\x1b]0;owned\x07z", "a\\x1b[2J\\x1b]0;owned\\x07z"},  // clear screen, retitle
        {"line\nfake: error\r", "line\\x0afake: error\\x0d"},
        {std::string("nul\0tab\tdel\x7f", 12), "nul\\x00tab\\x09del\\x7f"},
        {"caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb9"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\u009b31m"},  // C1 control in UTF-8
        {"raw\x9b"
         "31m",
         "raw\\x9b31m"},                     // C1 as a lone byte
        {"cut\xe2\x99", "cut\\xe2\\x99"},    // unfinished sequence
        {"long\xc0\xaf", "long\\xc0\\xaf"},  // overlong '/'
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"nbsp\xc2\xa0.", "nbsp\xc2\xa0."},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::escapeControls(c.text), c.expected) << c.expected;
}

TEST(Log, EveryLineIsWrittenEscaped) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    engine::logInfo("song \x1b[31mred");
    engine::logWarning("a\nb");
    engine::logError("\x07");
    engine::setLogSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"song \\x1b[31mred", "a\\x0ab", "\\x07"}));
}

}  // namespace
