/*
 * Keeps one process-wide folder path and joins relative names to it, with small tests on files and
 * names.
 */
#include "song/FileUtilities.h"

#include <filesystem>
#include <system_error>

namespace com::velut::tolvek {

namespace {

// A function-local static is built on first use, so it is ready whichever file's code asks first.
std::string& folder() {
    static std::string value;
    return value;
}

}  // namespace

void FileUtilities::SetWritableDataFolder(std::string path) {
    // One separator between folder and name, whatever the caller passed.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The loop above turns "data//" into "data" but stops at one character, since "/" cut to
    // nothing would read as no folder set.
    folder() = std::move(path);
}

const std::string& FileUtilities::GetWritableDataFolder() {
    return folder();
}

std::string FileUtilities::GetWritablePath(std::string_view relativePath) {
    if (folder().empty()) return {};  // not the file system's root
    std::string path = folder();
    path += '/';
    path += relativePath;
    return path;
}

bool FileUtilities::IsFileExist(const std::string& path) {
    std::error_code ec;
    // The error code overload returns false on failure instead of throwing; a directory is also
    // false.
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
