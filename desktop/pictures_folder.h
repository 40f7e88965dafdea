#pragma once
// Where F12 saves its pictures when no --screenshot file was given: numbered files in the
// player's pictures folder, so that a second picture never replaces the first.
#include <filesystem>
#include <string>

namespace desktop {

// $XDG_PICTURES_DIR/Tolvek when that is an absolute path, else ~/Pictures/Tolvek (the home folder
// from the user database when HOME is unset). Empty when no home folder is known.
std::filesystem::path picturesFolder();

// "tolvek-NNNN.png" in the folder, numbered one past the highest there, the folder made if it is
// missing. Empty, with *error set, when the folder cannot be made.
std::filesystem::path nextPictureFile(const std::filesystem::path& folder, std::string* error);

}  // namespace desktop
