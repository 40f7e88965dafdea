#pragma once
// The songs catalogue the tests run with: the build's own, or a copy of the build's assets whose
// catalogue has more songs than the list shows at once.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/resources.h"

namespace cataloguetest {

inline std::filesystem::path builtAssets() {
    return engine::Resources::findAssetsDir(nullptr);
}

inline nlohmann::json readCatalogue(const std::filesystem::path& assets = builtAssets()) {
    std::ifstream in(assets / "songs" / "catalogue.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// The keys of the catalogue's songs, in its order: the rows of the song list.
inline std::vector<std::string> catalogueKeys(const std::filesystem::path& assets = builtAssets()) {
    std::vector<std::string> keys;
    const nlohmann::json doc = readCatalogue(assets);
    if (doc.is_object() && doc.contains("songs"))
        for (const nlohmann::json& song : doc["songs"]) keys.push_back(song.value("key", ""));
    return keys;
}

// A folder of the build's assets (linked, not copied) whose catalogue holds the built one's songs
// and more of its own ("extra1", "extra2", ...) up to `songs` in all: after them, or from row
// `insertAt` on (pushing the built songs down). Removed when it goes.
class LongCatalogue {
  public:
    explicit LongCatalogue(int songs, int insertAt = -1) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "tolvek-catalogue-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        const fs::path from = builtAssets();
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            if (entry.path().filename() != "songs")
                fs::create_directory_symlink(entry.path(), dir_ / entry.path().filename());
        fs::create_directory(dir_ / "songs");
        for (const fs::directory_entry& entry : fs::directory_iterator(from / "songs"))
            if (entry.path().filename() != "catalogue.json")
                fs::create_symlink(entry.path(), dir_ / "songs" / entry.path().filename());
        nlohmann::json doc = readCatalogue(from);
        nlohmann::json& list = doc["songs"];
        for (int i = 1; static_cast<int>(list.size()) < songs; ++i) {
            const nlohmann::json song = {{"key", "extra" + std::to_string(i)},
                                         {"title", "Extra song " + std::to_string(i)},
                                         {"composer", "Test"},
                                         {"price", 10 * i}};
            if (insertAt >= 0)
                list.insert(list.begin() + insertAt + i - 1, song);
            else
                list.push_back(song);
        }
        std::ofstream(dir_ / "songs" / "catalogue.json") << doc.dump(1);
    }
    ~LongCatalogue() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    LongCatalogue(const LongCatalogue&) = delete;
    LongCatalogue& operator=(const LongCatalogue&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

}  // namespace cataloguetest
