// tolvek_window_demo [--screenshot FILE.png] [--after N] [--frames N] [--size WxH] [--fullscreen]
// Shows the desktop renderer's demo scene; see demo_scene.h.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "desktop/platform_desktop.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "tools/window_demo/demo_scene.h"

namespace {

// Accepts only a string that is entirely a number from 0 to 1000000: "12x" fails because end stops
// at the x, and "" fails because end never leaves s. out is written only on success.
bool toInt(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    desktop::WindowOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null for the last argument, so a trailing "--after" with no value matches no option
        // branch and ends in the usage message with exit code 2.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (a == "--screenshot" && v) {
            o.screenshotPath = v;
            ++i;
        } else if (a == "--after" && v) {
            ok = toInt(v, o.screenshotAfterFrames);
            ++i;
        } else if (a == "--frames" && v) {
            ok = toInt(v, o.maxFrames);
            ++i;
        } else if (a == "--size" && v) {
            // sscanf returns 2 only if both numbers convert, so "800" and "800x" are rejected, as
            // is a zero or negative side.
            ok = std::sscanf(v, "%dx%d", &o.width, &o.height) == 2 && o.width > 0 && o.height > 0;
            ++i;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr
                << "usage: tolvek_window_demo [--screenshot FILE.png] [--after N] [--frames N] "
                   "[--size WxH] [--fullscreen]\n";
            return 2;
        }
    }
    engine::EngineConfig config;
    config.platform = std::make_unique<desktop::DesktopPlatform>();
    config.realClock = desktop::performanceClock();
    // The engine gets the same size that runWindow receives through o; without --size, the
    // WindowOptions defaults apply to both.
    config.screenWidth = o.width;
    config.screenHeight = o.height;
    engine::Engine e(std::move(config));
    desktop::buildDemoScene(e);
    return desktop::runWindow(e, o);
}
