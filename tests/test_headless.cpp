// The headless runner: its offline mix is written to a file as it is rendered, and kept nowhere
// else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/wav.h"

namespace {

struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tolvek_headless_" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
};

std::shared_ptr<const engine::AudioClip> constant(float value, std::size_t frames) {
    auto c = std::make_shared<engine::AudioClip>();
    c->samples.assign(frames, value);
    return c;
}

std::uintmax_t sizeOf(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

TEST(WavWriter, EachWriteReachesTheFileAndCloseFixesTheHeader) {
    TempDir dir;
    const auto path = dir.path / "stream.wav";
    engine::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 2, 48000));
    const std::vector<float> block(2 * 4800, 0.25f);  // 0.1 s of stereo
    std::uintmax_t before = sizeOf(path);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(wav.write(block.data(), 4800));
        const std::uintmax_t now = sizeOf(path);
        EXPECT_GE(now, before + 4800 * 2 * 2) << "block " << i;  // 16-bit stereo, on disk already
        before = now;
    }
    EXPECT_EQ(wav.framesWritten(), 5 * 4800);
    ASSERT_TRUE(wav.close());
    auto back = engine::AudioClip::loadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->frames(), 5u * 4800);
    EXPECT_NEAR(back->samples.back(), 0.25f, 1.0 / 32768);

    std::string error;
    EXPECT_FALSE(wav.open(dir.path / "no" / "such" / "dir.wav", 2, 48000, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(wav.write(block.data(), 4800));  // nothing open
}

TEST(HeadlessAudio, EveryFramesMixGoesToTheFileAsItIsRendered) {
    TempDir dir;
    const auto path = dir.path / "run.wav";
    engine::HeadlessRunner runner;
    ASSERT_TRUE(runner.writeAudioTo(path));
    runner.engine().mixer().play(constant(0.5f, 4800), 1.0f);
    runner.frames(30);
    // Half a second of frames at 1/60 s is exactly 24000 output frames, already on disk.
    EXPECT_EQ(runner.audioFramesWritten(), 24000);
    EXPECT_GE(sizeOf(path), 24000u * 2 * 2);
    runner.frames(30);
    ASSERT_TRUE(runner.finishAudio());
    auto back = engine::AudioClip::loadFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frames(), 48000u);
    EXPECT_NEAR(back->samples[0], 0.5f, 1e-3);  // the mix itself: the clip from the first frame
    EXPECT_NEAR(back->samples[2 * 24000], 0.0f, 1e-6);
}

TEST(HeadlessAudio, WithoutAFileTheMixStillRunsAndNothingIsKept) {
    engine::HeadlessRunner runner;
    auto voice = runner.engine().mixer().play(constant(0.5f, 4800), 1.0f);
    runner.frames(12);  // 0.2 s: the 0.1 s clip has played out
    EXPECT_FALSE(runner.engine().mixer().isPlaying(voice));
    EXPECT_EQ(runner.engine().mixer().framesRendered(), 9600);
    EXPECT_EQ(runner.audioFramesWritten(), 0);
    std::string error;
    EXPECT_FALSE(runner.writeAudioTo("/nonexistent/dir/x.wav", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(runner.finishAudio());  // nothing to finish
}

}  // namespace
