#pragma once
// The writable data folder and paths inside it. The app sets the folder at start-up; until then
// it is the user's data folder ($XDG_DATA_HOME/tolvek, else ~/.local/share/tolvek).
#include <string>
#include <string_view>

namespace com::velut::tolvek {

class FileUtilities {
public:
    static void SetWritableDataFolder(std::string folder);
    static const std::string& GetWritableDataFolder();

    // The writable data folder, '/', then relativePath.
    static std::string GetWritablePath(std::string_view relativePath);

    static bool IsFileExist(const std::string& path);

    // A single file name: not empty, not "." or "..", no '/', '\\' or NUL.
    static bool IsPlainFileName(std::string_view name);
};

}  // namespace com::velut::tolvek
