#pragma once
// A headless engine for the piano tests: a fixed frame time, the offline mix rendered after every
// frame (exactly the frames of the frame time), and a real-time clock the test controls, so that
// loading under its real-time budget spreads over frames the same way on every run.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/mixer.h"
#include "engine/wav.h"

namespace sound_test {

// An assets folder of 88 short test tones "Piano/21" ... "Piano/108": each a 0.1 s burst at a
// constant 0.5, so onsets and levels read exactly from the mix. `missing` keys are left out.
inline std::filesystem::path makeToneAssets(const std::string& tag,
                                            const std::vector<int>& missing = {}) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvek_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Piano");
    const std::vector<float> burst(4800, 0.5f);
    for (int n = 21; n <= 108; ++n) {
        const auto path = dir / "Piano" / (std::to_string(n) + ".wav");
        bool skip = false;
        for (int m : missing) skip = skip || m == n;
        if (skip)
            std::filesystem::remove(path);
        else
            engine::writeWav(path, burst, 1, 48000);
    }
    return dir;
}

struct SoundWorld {
    static constexpr double kDt = 1.0 / 60.0;

    // Each read of the real-time clock costs `clockCostPerRead` seconds on top of the frames.
    explicit SoundWorld(std::filesystem::path assets, double clockCostPerRead = 0)
        : cost(clockCostPerRead) {
        engine::EngineConfig config;
        config.assetsDir = std::move(assets);
        config.realClock = [this] { return realNow += cost; };
        eng = std::make_unique<engine::Engine>(std::move(config));
    }

    void frame() {
        realNow += kDt;
        eng->step(kDt);
        eng->mixer().renderAppend(audio, engine::Mixer::framesForDuration(kDt, 48000, remainder));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }
    // The output frame the next frame's mix begins with.
    std::int64_t nextAudioFrame() const { return static_cast<std::int64_t>(audio.size() / 2); }
    std::vector<float> left() const {
        std::vector<float> out(audio.size() / 2);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = audio[2 * i];
        return out;
    }

    double cost;
    double realNow = 0;
    double remainder = 0;
    std::vector<float> audio;  // interleaved stereo at 48 kHz
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace sound_test
