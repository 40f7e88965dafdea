/*
 * Turns song text into SongTileData and back, from packaged resources or from ".bytes" files in
 * the writable folder. Names pass IsPlainFileName before a path is made from them. GetSavePath is
 * the shared gate for the file operations: its empty result, for a refused name or an unset
 * folder, makes saving, loading, testing and deleting all stop early.
 */
#include "song/SaveBinarySongDataSystem.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "song/FileUtilities.h"

namespace com::velut::tolvek {

namespace fs = std::filesystem;

std::shared_ptr<SongTileData> SaveBinarySongDataSystem::LoadTileDataFromResource(
    engine::Resources& resources, std::string_view storeID, std::string* error) {
    if (!FileUtilities::IsPlainFileName(storeID)) {
        if (error) *error = "bad store id";
        return nullptr;
    }
    std::string name = "songs/";
    name += storeID;
    // The reason is collected locally because error may be null.
    std::string reason;
    std::optional<std::string> text = resources.loadText(name, &reason);
    if (!text) {
        if (error) *error = reason;
        return nullptr;
    }
    return parseSong(*text, error);
}

std::shared_ptr<SongTileData> SaveBinarySongDataSystem::LoadTileDataFromResource(
    std::string_view storeID) {
    return LoadTileDataFromResource(engine::Engine::current().resources(), storeID);
}

std::string SaveBinarySongDataSystem::GetSavePath(std::string_view name) {
    if (!FileUtilities::IsPlainFileName(name)) return {};
    std::string file(name);
    file += ".bytes";
    return FileUtilities::GetWritablePath(file);
}

bool SaveBinarySongDataSystem::SaveTileData(const SongTileData& saveGame, std::string_view name) {
    const std::string path = GetSavePath(name);
    if (path.empty()) return false;
    try {
        // Escaped, so the text is pure ASCII and the ASCII encoding loses nothing.
        const std::string text = dumpSong(saveGame);
        std::error_code ec;
        // The result is ignored on purpose of flow: if the folder could not be made, opening the
        // file below fails and is caught there.
        fs::create_directories(FileUtilities::GetWritableDataFolder(), ec);
        // Written beside and renamed over, so a failed write never leaves a cut-off song.
        const std::string temporary = path + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(text.data(), std::streamsize(text.size()));
            out.close();
            // Checked after close, since buffered bytes may only fail when flushed; a failed open
            // also leaves the stream in this state.
            if (!out) {
                fs::remove(temporary, ec);
                return false;
            }
        }
        // Runs after the stream's block has ended, and replaces an existing song in one step; if
        // it fails, the earlier song stays as it was.
        fs::rename(temporary, path, ec);
        if (ec) {
            fs::remove(temporary, ec);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<SongTileData> SaveBinarySongDataSystem::LoadTileData(std::string_view name) {
    // A song that does not exist gives null without a log line; the later failures are logged.
    if (!IsTileDataExist(name)) return nullptr;
    const std::string path = GetSavePath(name);
    std::ifstream in(path, std::ios::binary);
    // The file can still vanish or be unreadable after the test above.
    if (!in.is_open()) {
        engine::logError("could not open " + path);
        return nullptr;
    }
    const std::vector<uint8_t> bytes = ReadFully(in);
    // Reaching the end sets only the eof and fail bits, so bad means a real read error and a
    // partial buffer.
    if (in.bad()) {
        engine::logError("could not read " + path);
        return nullptr;
    }
    // ASCII decoding: a byte outside ASCII reads as '?'.
    std::string text(bytes.size(), '?');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] < 0x80) text[i] = char(bytes[i]);
    }
    std::string error;
    auto song = parseSong(text, &error);
    if (!song) engine::logError(path + ": " + error);
    return song;
}

std::vector<uint8_t> SaveBinarySongDataSystem::ReadFully(std::istream& input) {
    std::vector<uint8_t> buffer;
    std::vector<char> chunk(kReadChunkBytes);
    while (input) {
        input.read(chunk.data(), std::streamsize(chunk.size()));
        const std::streamsize got = input.gcount();
        if (got <= 0) break;
        // The last, short read fails the stream yet still delivers bytes, so they are added before
        // the loop tests it: 200000 bytes arrive as 153600 and then 46400.
        buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + got);
    }
    return buffer;
}

bool SaveBinarySongDataSystem::IsTileDataExist(std::string_view name) {
    const std::string path = GetSavePath(name);
    return !path.empty() && FileUtilities::IsFileExist(path);
}

// True means that no file remains, whether or not there was one; false means no usable path or a
// failed removal.
bool SaveBinarySongDataSystem::DeleteTileData(std::string_view name) {
    const std::string path = GetSavePath(name);
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove(path, ec);  // a file that is not there is not an error
    return !ec;
}

}  // namespace com::velut::tolvek
