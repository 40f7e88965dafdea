/*
 * Finds the assets folder and maps resource names to files beneath it. Each load checks the name
 * first, then tries the extensions of its kind in order and commits to the first regular file: if
 * that one cannot be read or decoded, the load fails without trying the next extension. Every load
 * goes to the disk again.
 */
#include "engine/resources.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The order is the priority: where both x.json and x.txt exist, x.json is loaded.
constexpr std::array<std::string_view, 2> kTextExtensions{".json", ".txt"};
constexpr std::array<std::string_view, 3> kAudioExtensions{".flac", ".ogg", ".wav"};

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// With the error code overload, a missing path or an unreadable folder counts as "no" instead of
// throwing.
bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Appends the extension instead of calling replace_extension, because names may contain dots:
// "v1.2" must become "v1.2.json", not "v1.json".
fs::path withExtension(const fs::path& dir, std::string_view name, std::string_view ext) {
    std::string file(name);
    file += ext;
    return dir / file;
}

// Some file <name>.<anything> exists, even if not of the wanted kind.
bool anyFileNamed(const fs::path& dir, std::string_view name) {
    // The name may hold folders: "songs/twinkle" is looked up as the stem "twinkle" in
    // <assets>/songs.
    const fs::path base = dir / std::string(name);
    const fs::path folder = base.parent_path();
    const std::string stem = base.filename().string();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (const fs::directory_entry& entry : it) {
        const fs::path& p = entry.path();
        // stem() drops only the last extension, so "60.mp3" matches the name "60" but "60.tar.gz"
        // does not. A file without an extension would have a matching stem too, hence the
        // has_extension test.
        if (p.has_extension() && p.stem().string() == stem && isRegularFile(p)) return true;
    }
    return false;
}

void setReason(std::string* reason, std::string_view text) {
    if (reason) *reason = text;
}

}  // namespace

// The build gives the install's own layout (its bin and data folders may be moved).
#ifndef TOLVEK_INSTALLED_ASSETS
#define TOLVEK_INSTALLED_ASSETS "../share/tolvek"
#endif
const char* const Resources::kInstalledAssets = TOLVEK_INSTALLED_ASSETS;

Resources::Resources(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {}

std::optional<fs::path> Resources::locateAssetsDir(const char* argv0) {
    // An empty variable counts as unset. A set one wins without a check that the folder exists, so
    // a wrong path shows only when loads fail.
    if (const char* env = std::getenv("TOLVEK_ASSETS"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if ((ec || exe.empty()) && argv0 && *argv0) {
        // A relative argv0 is completed from the working directory. If that fails, exe stays empty
        // and both places relative to the executable are skipped.
        exe = fs::absolute(argv0, ec);
        if (ec) exe.clear();
    }
    if (!exe.empty()) {
        fs::path beside = exe.parent_path() / "assets";
        if (fs::is_directory(beside, ec)) return beside;
        // For an executable in /opt/t/bin, "../share/tolvek" becomes /opt/t/share/tolvek. An
        // absolute install path replaces the executable's folder altogether, as operator/ does.
        fs::path installed = (exe.parent_path() / kInstalledAssets).lexically_normal();
        if (fs::is_directory(installed, ec)) return installed;
    }
    if (fs::is_directory("assets", ec)) return fs::path("assets");
    return std::nullopt;
}

fs::path Resources::findAssetsDir(const char* argv0) {
    return locateAssetsDir(argv0).value_or(fs::path("assets"));
}

bool Resources::isResourceName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The empty segment test refuses "", "a//b", "a/" and also "/a". The last matters most:
        // joining an absolute path to the assets folder would discard the folder.
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            if (!isNameChar(c)) return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> Resources::loadText(std::string_view name) {
    return loadText(name, nullptr);
}

std::optional<std::string> Resources::loadText(std::string_view name, std::string* reason) {
    if (!isResourceName(name)) {
        setReason(reason, "bad resource name");
        return std::nullopt;
    }
    for (std::string_view ext : kTextExtensions) {
        const fs::path path = withExtension(assetsDir_, name, ext);
        if (!isRegularFile(path)) continue;
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in.is_open()) {
            // In one read of the file's size (a long song is megabytes), then whatever it grew by.
            in.seekg(0, std::ios::end);
            const std::streamoff size = in.tellg();
            in.seekg(0, std::ios::beg);
            // tellg gives -1 when the size cannot be told; the block read is then skipped and the
            // append below reads the whole content.
            if (size > 0 && in) {
                text.resize(static_cast<std::size_t>(size));
                in.read(text.data(), size);
                // If the file shrank after it was measured, fewer bytes arrive; cutting to gcount
                // drops the zero padding from the first resize.
                text.resize(static_cast<std::size_t>(in.gcount()));
            }
            if (!in.bad()) {
                // A short read sets the end and fail bits, which are no error here. Only the bad
                // bit counts as a failed read.
                in.clear();
                text.append(std::istreambuf_iterator<char>(in), {});
            }
        }
        if (!in.is_open() || in.bad()) {
            setReason(reason, "could not read");
            return std::nullopt;
        }
        return text;
    }
    // The folder is scanned only after both extensions failed, to tell a file of another kind from
    // no file at all.
    setReason(reason, anyFileNamed(assetsDir_, name) ? "not a text resource" : "no resource");
    return std::nullopt;
}

// Uses the same name check and extensions as loadAudioClip. True does not promise that the file
// decodes.
bool Resources::hasAudioClip(std::string_view name) const {
    if (!isResourceName(name)) return false;
    for (std::string_view ext : kAudioExtensions)
        if (isRegularFile(withExtension(assetsDir_, name, ext))) return true;
    return false;
}

std::shared_ptr<const AudioClip> Resources::loadAudioClip(std::string_view name) {
    return loadAudioClip(name, nullptr);
}

std::shared_ptr<const AudioClip> Resources::loadAudioClip(std::string_view name,
                                                          std::string* reason) {
    if (!isResourceName(name)) {
        setReason(reason, "bad resource name");
        return nullptr;
    }
    for (std::string_view ext : kAudioExtensions) {
        const fs::path path = withExtension(assetsDir_, name, ext);
        if (!isRegularFile(path)) continue;
        std::string error;
        auto clip = AudioClip::loadFile(path, &error);
        if (!clip) {
            // The decoder's own message goes only to the log; the caller's reason is the fixed
            // text. A missing file is not logged here.
            logWarning("could not decode audio clip " + std::string(name) + ": " + error);
            setReason(reason, "could not decode");
            return nullptr;
        }
        return clip;
    }
    setReason(reason, "no resource");
    return nullptr;
}

}  // namespace engine
