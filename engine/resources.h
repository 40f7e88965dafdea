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

    // TOLVEK_ASSETS if set, else "assets" beside the executable, else ./assets.
    static std::filesystem::path findAssetsDir(const char* argv0);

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
