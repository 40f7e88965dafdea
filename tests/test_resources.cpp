/*
 * Checks how engine::Resources turns a resource name into file content: which files count as text
 * or as sound, what reason comes back when a load fails, and which names are refused for their
 * form. The fixture writes a small assets folder to disk before a test and removes it afterwards,
 * with decoy files beside the folder that a name climbing out of it would reach. The tests of the
 * fixture build a Resources on that folder and ask it for names without extensions. The last test
 * stands apart: it changes the process environment to see how the assets folder itself is found,
 * then puts the variable back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources.h"

namespace fs = std::filesystem;
using engine::Resources;

namespace {

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Low byte first, as RIFF stores its numbers: 0x1234 is appended as 34, then 12.
void put16(std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, uint16_t(v & 0xffff));
    put16(s, uint16_t(v >> 16));
}

// A mono 16-bit PCM WAV of the given samples.
std::string wav(int rate, const std::vector<int16_t>& samples) {
    std::string s = "RIFF";
    // The RIFF size counts what follows it: 36 bytes of headers and two for a sample, so four
    // samples give 44.
    put32(s, uint32_t(36 + samples.size() * 2));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, uint32_t(rate));
    // Bytes a second: one channel of two-byte samples, so a rate of 22050 gives 44100.
    put32(s, uint32_t(rate * 2));
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, uint32_t(samples.size() * 2));
    for (int16_t v : samples) put16(s, uint16_t(v));
    return s;
}

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's files.
        root = fs::temp_directory_path() /
               ("tolvek-resources-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        assets = root / "assets";
        writeFile(assets / "songs/a.json", R"({"titledata":[]})");
        writeFile(assets / "songs/b.txt", "plain text");
        // A dot inside the name: "songs/v1.2" must still gain ".json" and not have ".2" taken for
        // its extension.
        writeFile(assets / "songs/v1.2.json", "dotted");
        writeFile(assets / "songs/x.flac", "not really flac");
        writeFile(assets / "Piano/60.wav", wav(22050, {0, 16384, -16384, 32767}));
        writeFile(assets / "Piano/61.ogg", "broken ogg");
        // Beside the assets folder, where no resource name may reach.
        writeFile(root / "secret.json", "secret");
        writeFile(root / "secret.wav", wav(22050, {1, 2}));
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    fs::path assets;
};

TEST_F(ResourcesTest, TextResourcesByName) {
    Resources res(assets);
    EXPECT_EQ(res.loadText("songs/a"), std::optional<std::string>(R"({"titledata":[]})"));
    EXPECT_EQ(res.loadText("songs/b"), std::optional<std::string>("plain text"));
    EXPECT_EQ(res.loadText("songs/v1.2"), std::optional<std::string>("dotted"));
}

TEST_F(ResourcesTest, MissingAndNonTextAreToldApart) {
    Resources res(assets);
    // One string serves all the calls, so a failure has to overwrite the reason left by the one
    // before.
    std::string reason;
    EXPECT_FALSE(res.loadText("songs/x", &reason));
    EXPECT_EQ(reason, "not a text resource");
    EXPECT_FALSE(res.loadText("songs/missing", &reason));
    EXPECT_EQ(reason, "no resource");
    EXPECT_FALSE(res.loadText("songs", &reason));  // a folder is no resource
    EXPECT_EQ(reason, "no resource");
    // An extension in the name is part of the name.
    EXPECT_FALSE(res.loadText("songs/a.json", &reason));
    EXPECT_EQ(reason, "no resource");
}

TEST_F(ResourcesTest, NamesThatLeaveTheFolderYieldNothing) {
    Resources res(assets);
    // Names are judged by their form, not by where they lead: "songs/../a" and "songs/./a" would
    // reach a real file inside the folder and are refused all the same. The explicit length 13
    // keeps the bytes after the embedded NUL, which a plain literal would lose.
    const std::string bad[] = {
        "",
        "/",
        "../secret",
        "songs/../../secret",
        "songs/../a",
        "songs//a",
        "songs/",
        "/songs/a",
        "songs\\a",
        "..\\secret",
        ".",
        "..",
        "./songs/a",
        "songs/./a",
        "songs/a/",
        "songs/a b",
        "songs/\xc3\xa4",
        "C:/x",
        "songs/a\nb",
        "~/secret",
        std::string("songs/a\0.json", 13),
        (root / "secret").string(),
    };
    for (const std::string& name : bad) {
        std::string reason;
        EXPECT_FALSE(Resources::isResourceName(name)) << name;
        EXPECT_FALSE(res.loadText(name, &reason)) << name;
        EXPECT_EQ(reason, "bad resource name") << name;
        EXPECT_EQ(res.loadAudioClip(name), nullptr) << name;
    }
}

TEST_F(ResourcesTest, AudioClipsDecodeFromTheFirstExtensionFound) {
    Resources res(assets);
    auto clip = res.loadAudioClip("Piano/60");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->channels, 1);
    ASSERT_EQ(clip->frames(), 4u);
    // Samples are scaled by 32768: 16384 / 32768 = 0.5.
    EXPECT_FLOAT_EQ(clip->sample(1), 0.5f);
    EXPECT_FLOAT_EQ(clip->sample(2), -0.5f);

    std::string reason;
    EXPECT_EQ(res.loadAudioClip("Piano/62", &reason), nullptr);
    EXPECT_EQ(reason, "no resource");
    // The file is there but its bytes are no Ogg stream, which gets a reason of its own, apart
    // from a missing file.
    EXPECT_EQ(res.loadAudioClip("Piano/61", &reason), nullptr);
    EXPECT_EQ(reason, "could not decode");
    EXPECT_EQ(res.loadAudioClip("songs/a", &reason), nullptr);  // text is no clip
}

TEST(ResourcesFind, EnvironmentFirstThenBesideTheExecutable) {
    const char* saved = std::getenv("TOLVEK_ASSETS");
    // Copied at once, because setenv and unsetenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";

    ::setenv("TOLVEK_ASSETS", "/some/where/assets", 1);
    EXPECT_EQ(Resources::findAssetsDir(nullptr), fs::path("/some/where/assets"));

    ::unsetenv("TOLVEK_ASSETS");
    // The link names the running test program, so the expected folder doesn't depend on the
    // working directory.
    const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "assets";
    const fs::path found = Resources::findAssetsDir(nullptr);
    // A build may or may not put assets beside the test program; without them the answer falls
    // back to the relative "assets".
    if (fs::is_directory(beside)) {
        EXPECT_EQ(found, beside);
    } else {
        EXPECT_EQ(found, fs::path("assets"));
    }

    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (saved) ::setenv("TOLVEK_ASSETS", keep.c_str(), 1);
}

}  // namespace
