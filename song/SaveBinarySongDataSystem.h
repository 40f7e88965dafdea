#pragma once
// Loading songs from the packaged resources, and saving, loading, testing and deleting a song as
// a file in the writable data folder. Store ids and file names are single plain names: anything
// that could reach outside "songs/" or the data folder is refused.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "song/SongTileData.h"

namespace engine {
class Resources;
}

namespace com::velut::tolvek {

class SaveBinarySongDataSystem {
  public:
    static constexpr std::size_t kReadChunkBytes = 153600;

    // "songs/" + storeID from the engine's resources; none if missing, not text or not a song.
    static std::shared_ptr<SongTileData> LoadTileDataFromResource(std::string_view storeID);
    // The same from the given resources; *error says why when none: "bad store id",
    // the resource's reason ("no resource", "not a text resource", ...) or the mapping error.
    static std::shared_ptr<SongTileData> LoadTileDataFromResource(engine::Resources& resources,
                                                                  std::string_view storeID,
                                                                  std::string* error = nullptr);

    // Writable data folder + '/' + name + ".bytes"; empty for a name that is not a plain name.
    static std::string GetSavePath(std::string_view name);
    static bool SaveTileData(const SongTileData& saveGame, std::string_view name);
    static std::shared_ptr<SongTileData> LoadTileData(std::string_view name);
    static std::vector<uint8_t> ReadFully(std::istream& input);
    static bool IsTileDataExist(std::string_view name);
    static bool DeleteTileData(std::string_view name);
};

}  // namespace com::velut::tolvek
