#pragma once
// Packaged resources: files under the assets folder, named without extension ("songs/twinkle",
// "Piano/60"). Names come from data (song keys), so a name that could leave the folder is refused.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio_clip.h"

namespace engine {

class Resources {
  public:
    explicit Resources(std::filesystem::path assetsDir);

    // TOLVEK_ASSETS if set, else the first folder there is of: "assets" beside the executable
    // (a build tree), the installed assets relative to it (kInstalledAssets), ./assets. None when
    // there is none: a program copied away from its files. argv0 is used only where
    // /proc/self/exe cannot be read.
    static std::optional<std::filesystem::path> locateAssetsDir(const char* argv0);
    // locateAssetsDir, else ./assets (whose reads then fail one by one).
    static std::filesystem::path findAssetsDir(const char* argv0);
    // Where `cmake --install` puts the assets, from the folder of the installed executable.
    static const char* const kInstalledAssets;

    // Segments of [A-Za-z0-9_.-] separated by single '/', none of them "." or "..".
    static bool isResourceName(std::string_view name);

    const std::filesystem::path& assetsDir() const { return assetsDir_; }

    // <assets>/<name>.json or .txt. None when missing; *reason then says why:
    // "bad resource name", "no resource", "not a text resource" or "could not read".
    std::optional<std::string> loadText(std::string_view name);
    std::optional<std::string> loadText(std::string_view name, std::string* reason);

    // <assets>/<name>.flac, .ogg or .wav, decoded. None when missing or undecodable (logged).
    std::shared_ptr<const AudioClip> loadAudioClip(std::string_view name);
    std::shared_ptr<const AudioClip> loadAudioClip(std::string_view name, std::string* reason);
    // Whether loadAudioClip would find a file for the name (it is not decoded).
    bool hasAudioClip(std::string_view name) const;

    // Nothing is cached, so there is nothing to release; the game still asks at fixed moments.
    void releaseUnreferenced() {}

  private:
    std::filesystem::path assetsDir_;
};

}  // namespace engine
