#pragma once
// A fresh folder of the test's own under TMPDIR, removed with everything in it when the test ends,
// and a file's whole content.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

class TempFolder {
  public:
    // `name` keeps the folders of different tests apart; the process id, runs of the same test.
    explicit TempFolder(std::string_view name)
        : path(std::filesystem::temp_directory_path() /
               ("tolvek_" + std::string(name) + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path path;
};

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
