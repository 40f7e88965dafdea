#pragma once
// Log lines go to stderr; tests can capture them. The game logs once and carries on. Messages often
// carry outside text (a song key, a path), so control characters in them are written escaped and
// cannot move the cursor, recolour or retitle the terminal.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Verbose: what only a developer follows (the advert networks' chatter, the devices and the
// loading of the game); Info: what the player asked for (a screenshot's file); Warning and Error.
enum class LogLevel { Verbose, Info, Warning, Error };

void logVerbose(std::string_view message);
void logInfo(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);

// Replaces the sink (stderr by default); pass an empty function to restore it. The sink gets the
// message escaped.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink);

// The least level written to stderr (Info by default: --verbose lowers it, --quiet raises it to
// Error). A sink gets every line whatever the level, so tests see what the game said.
void setLogThreshold(LogLevel least);
LogLevel logThreshold();

// The text with every control character (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 written as \xHH (C1 characters as \u00HH); everything else as it stands.
std::string escapeControls(std::string_view text);

}  // namespace engine
