/*
 * Picks the place and name of a saved picture. picturesFolder works out a path without touching
 * the folder, and nextPictureFile then makes that folder, scans it and returns a name nobody has
 * written yet. The name is not reserved, so the picture has to be written before the next call for
 * that call to give another number.
 */
#include "desktop/pictures_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "tolvek-";
constexpr const char* kSuffix = ".png";

fs::path homeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

// The number of a "tolvek-NNNN.png" name; 0 for any other name.
long pictureNumber(const std::string& name) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    // The <= asks for at least one character between prefix and suffix, so "tolvek-.png" gives 0.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    long n = 0;
    for (char c : digits) {
        // The limit is tested before multiplying, so n stays at or below 1,000,000,009 and fits a
        // 32-bit long.
        if (c < '0' || c > '9' || n > 100'000'000) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

fs::path picturesFolder() {
    // Relative values are invalid for this variable and are ignored.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg == '/')
        return fs::path(xdg) / "Tolvek";
    const fs::path home = homeFolder();
    if (home.empty()) return {};
    return home / "Pictures" / "Tolvek";
}

fs::path nextPictureFile(const fs::path& folder, std::string* error) {
    std::error_code ec;
    if (folder.empty()) {
        *error = "no home folder is known to keep pictures in";
        return {};
    }
    fs::create_directories(folder, ec);
    // The folder itself is tested because create_directories also returns false when it already
    // exists.
    if (!fs::is_directory(folder, ec)) {
        *error =
            "could not make the folder " + folder.string() + (ec ? " (" + ec.message() + ")" : "");
        return {};
    }
    long highest = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        highest = std::max(highest, pictureNumber(entry.path().filename().string()));
    std::string number = std::to_string(highest + 1);
    // Pads to four digits: 7 becomes 0007, while 12345 stays as it is.
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    return folder / (kPrefix + number + kSuffix);
}

}  // namespace desktop
