#pragma once
// The listening command, for song authors: a song played as a player who taps every row on time
// (sound/SongListener.h), loaded from its key by the game's own song loader, or from a song file
// (FILE.json, or FILE.mid imported as the player's library imports it).
//   tolvek --listen KEY|FILE                             plays it on the sound device
//   tolvek --headless --listen KEY|FILE --out FILE.wav   renders the offline mix to a WAV file
// Both print their progress to `progress` and return the process exit code.
#include <filesystem>
#include <ostream>
#include <string_view>

namespace app {

// Renders the song headless, frame by frame, into a 48 kHz stereo WAV file written as it is
// rendered. 0 when the file was written.
int renderListenWav(std::string_view songKey, const std::filesystem::path& out,
                    const std::filesystem::path& assetsDir, std::ostream& progress);

// Plays the song in real time on the sound device until it has rung out; 1 (said on `progress`)
// when no sound device can be opened.
int playListenLive(std::string_view songKey, const std::filesystem::path& assetsDir,
                   std::ostream& progress);

}  // namespace app
