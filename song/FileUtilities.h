#pragma once
// The writable data folder and paths inside it. The command sets the folder at start-up, where it
// keeps the progress store; until then there is none and nothing is written.
#include <string>
#include <string_view>

namespace com::velut::tolvek {

class FileUtilities {
  public:
    static void SetWritableDataFolder(std::string folder);
    static const std::string& GetWritableDataFolder();

    // The writable data folder, '/', then relativePath; empty while no folder is set.
    static std::string GetWritablePath(std::string_view relativePath);

    static bool IsFileExist(const std::string& path);

    // A single file name: not empty, not "." or "..", no '/', '\\' or NUL.
    static bool IsPlainFileName(std::string_view name);
};

}  // namespace com::velut::tolvek
