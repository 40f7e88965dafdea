#include "song/FileUtilities.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace com::velut::tolvek {

namespace {

std::string defaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tolvek";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/tolvek";
    return "tolvek-data";
}

std::string& folder() {
    static std::string value = defaultDataFolder();
    return value;
}

}  // namespace

void FileUtilities::SetWritableDataFolder(std::string path) {
    // One separator between folder and name, whatever the caller passed.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    folder() = std::move(path);
}

const std::string& FileUtilities::GetWritableDataFolder() { return folder(); }

std::string FileUtilities::GetWritablePath(std::string_view relativePath) {
    std::string path = folder();
    path += '/';
    path += relativePath;
    return path;
}

bool FileUtilities::IsFileExist(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool FileUtilities::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

}  // namespace com::velut::tolvek
