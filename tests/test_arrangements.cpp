// The shipped arrangements sound as the pieces go: each built song opens with the notes of its
// score. A slip in an ABC source (an accidental held on through the bar, a wrong key) changes the
// sounding pitches without any warning from the build, so the pitches are checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "song/SaveBinarySongDataSystem.h"
#include "song/SongGrid.h"
#include "song/SongTileData.h"

using namespace com::velut::tolvek;

namespace {

// "C#4", "Bb3", "B#3" as MIDI note numbers (C4 = 60); -1 when it is no note name.
int noteNumber(const std::string& name) {
    static const std::string letters = "C D EF G A B";
    if (name.size() < 2) return -1;
    const std::size_t pc = letters.find(name[0]);
    if (pc == std::string::npos || name[0] == ' ') return -1;
    std::size_t i = 1;
    int alter = 0;
    if (name[i] == '#' || name[i] == 'b') alter = name[i++] == '#' ? 1 : -1;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    return 12 * (std::stoi(name.substr(i)) + 1) + int(pc) + alter;
}

std::string noteName(int key) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(names[key % 12]) + std::to_string(key / 12 - 1);
}

// A score line: note names, with bar lines for the reader.
std::vector<int> parseLine(const std::string& text) {
    std::vector<int> keys;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        if (w == "|") continue;
        const int key = noteNumber(w);
        EXPECT_GE(key, 0) << "not a note: " << w;
        keys.push_back(key);
    }
    return keys;
}

struct Onset {
    int tick;
    int end;
    int key;
};

// The tune as the ear follows it: the highest note of each onset (a chord's notes may start a few
// ticks apart), unless a higher note still rings over it. Notes below `lowest` are accompaniment.
std::vector<int> heardLine(const SongTileData& song, int lowest, std::size_t count) {
    std::vector<Onset> notes;
    for (const auto& row : *song.titledata) {
        for (const NoteData& n : row->notes) {
            if (n.nodeID >= lowest) {
                notes.push_back({n.tickAppear, n.tickAppear + n.durationInTick, n.nodeID});
            }
        }
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Onset& a, const Onset& b) { return a.tick < b.tick; });
    std::vector<int> line;
    std::size_t i = 0;
    while (i < notes.size() && line.size() < count) {
        const int t = notes[i].tick;
        int top = notes[i].key;
        std::size_t j = i;
        for (; j < notes.size() && notes[j].tick <= t + kSongTickSlack; ++j) {
            top = std::max(top, notes[j].key);
        }
        bool covered = false;
        for (std::size_t k = 0; k < i; ++k) {
            covered = covered || (notes[k].end > t + kSongTickSlack && notes[k].key > top);
        }
        if (!covered) line.push_back(top);
        i = j;
    }
    return line;
}

std::string names(const std::vector<int>& keys) {
    std::string out;
    for (int k : keys) {
        if (!out.empty()) out += ' ';
        out += noteName(k);
    }
    return out;
}

struct Opening {
    const char* key;
    const char* notes;  // as written in the score, bar by bar
};

// The opening of each piece, spelt as in its key; B#3 sounds as C4, Bb4 as A#4.
const std::vector<Opening> kOpenings{
    {"twinkle",
     "C5 C5 G5 G5 | A5 A5 G5 | F5 F5 E5 E5 | D5 D5 C5 | G5 G5 F5 F5 | E5 E5 D5 | G5 G5 F5 F5 | "
     "E5 E5 D5 | C5 C5 G5 G5 | A5 A5 G5 | F5 F5 E5 E5 | D5 D5 C5"},
    {"christmas",
     "D5 B4 A4 G4 | D5 D5 D5 | D5 B4 A4 G4 | E5 | E5 C5 B4 A4 | F#5 | D5 D5 C5 A4 | B4 | "
     "D5 B4 A4 G4 | D5 | D5 B4 A4 G4 | E5 E5 | E5 C5 B4 A4 | D5 D5 D5 D5 | E5 D5 C5 A4 | G4 D5 | "
     "B4 B4 B4 | B4 B4 B4 | B4 D5 G4 A4 | B4 | C5 C5 C5 C5 | C5 B4 B4 B4 B4 | B4 A4 A4 B4 | A4 D5"},
    {"eyes",
     "E4 E4 | G4 E4 E4 | G4 E4 G4 | C5 B4 A4 | A4 G4 D4 E4 | F4 D4 D4 E4 | F4 D4 F4 | B4 A4 G4 B4 "
     "| "
     "C5 C4 C4 | C5 A4 F4 | G4 E4 C4 | F4 G4 A4 | G4 C4 C4 | C5 A4 F4 | G4 E4 C4 | F4 E4 D4 | C4"},
    {"spirit2",
     "D4 | G4 B4 G4 | B4 A4 | G4 E4 | D4 D4 | G4 B4 G4 | B4 A4 B4 | D5 | B4 | D5 B4 G4 | B4 A4 | "
     "G4 E4 | D4 D4 | G4 B4 G4 | B4 A4 | G4"},
    {"faded",
     "A4 | C5 D5 E5 F5 E5 | D5 B4 G4 A4 B4 | C5 A4 A4 G#4 A4 | B4 G#4 E4 A4 | C5 D5 E5 F5 E5 | "
     "D5 B4 G4 A4 B4 | C5 B4 A4 G#4 F#4 G#4 | A4 A4 | G5 G5 F#5 E5 | D5 B4 G4 A4 B4 | "
     "C5 A4 A4 G#4 A4 | B4 G#4 E4 | G5 G5 F#5 E5 | D5 B4 G4 A4 B4 | C5 B4 A4 G#4 F#4 G#4 | A4 A4"},
    {"coldwin",
     "G4 G4 G4 A4 | G4 G4 D4 | E4 D4 E4 F#4 | G4 G4 | G4 G4 G4 A4 | G4 G4 D4 | E4 D4 E4 F#4 | "
     "G4 G4 | D5 C5 B4 A4 | B4 A4 G4 | E4 D4 E4 F#4 | G4 G4 | D4 D4 E4 F#4 | G4 G4 A4 | "
     "D5 C5 B4 A4 | G4 C5 | G4"},
    {"beauti", "D4 F#4 A4 | A4 | A5 A5 | F#5 F#5 | D4 D4 F#4 | A4 | A5 A5 | G5 G5"},
    {"kiss",
     "E5 D#5 | E5 D#5 E5 B4 D5 C5 | A4 C4 E4 A4 | B4 E4 G#4 B4 | C5 E4 E5 D#5 | "
     "E5 D#5 E5 B4 D5 C5 | A4 C4 E4 A4 | B4 E4 C5 B4 | A4 E5 D#5 | "
     "E5 D#5 E5 B4 D5 C5 | A4 C4 E4 A4 | B4 E4 G#4 B4 | C5 E4 E5 D#5 | "
     "E5 D#5 E5 B4 D5 C5 | A4 C4 E4 A4 | B4 E4 C5 B4 | A4 B4 C5 D5 | "
     "E5 G4 F5 E5 | D5 F4 E5 D5 | C5 E4 D5 C5"},
    // The triplets of the introduction, the Neapolitan chord (D natural) in the third bar.
    {"moonlight",
     "G#3 C#4 E4 G#3 C#4 E4 G#3 C#4 E4 G#3 C#4 E4 | G#3 C#4 E4 G#3 C#4 E4 G#3 C#4 E4 G#3 C#4 E4 | "
     "A3 C#4 E4 A3 C#4 E4 A3 D4 F#4 A3 D4 F#4 | G#3 B#3 F#4 G#3 C#4 E4 G#3 C#4 D#4 F#3 B#3 D#4"},
    {"tocca",
     "A5 G5 A5 G5 F5 E5 D5 C#5 | D5 | A4 G4 A4 G4 F4 E4 D4 C#4 | D4 | A3 G3 A3 G3 F3 E3 D3 C#3 | "
     "D3 | "
     "C#3 E3 G3 Bb3 C#4 E4 G4 Bb4 | Bb4 D5 | A5 G5 A5 F5 A5 E5 A5 D5 | A5 C#5 A5 D5 A5 E5 A5 F5 | "
     "G5 F5 G5 E5 G5 D5 G5 C#5 | G5 Bb4 G5 C#5 G5 D5 G5 E5 | F5 E5 F5 D5 F5 C#5 F5 Bb4 | "
     "F5 A4 F5 Bb4 F5 C#5 F5 D5 | E5 D5 E5 C#5 E5 B4 E5 A4 | E5 G#4 E5 A4 E5 B4 E5 C#5 | "
     "D5 A4 F4 D4 | C#4 E4 A3"},
};

}  // namespace

TEST(Arrangements, NoteNamesReadAsTheirPitches) {
    EXPECT_EQ(noteNumber("C4"), 60);
    EXPECT_EQ(noteNumber("A0"), 21);
    EXPECT_EQ(noteNumber("D#5"), 75);
    EXPECT_EQ(noteNumber("B#3"), 60);
    EXPECT_EQ(noteNumber("Bb4"), 70);
    EXPECT_EQ(noteNumber("H4"), -1);
    EXPECT_EQ(noteName(61), "C#4");
}

TEST(Arrangements, EverySongOpensWithTheNotesOfItsScore) {
    engine::Resources res(engine::Resources::findAssetsDir(nullptr));
    for (const Opening& o : kOpenings) {
        std::string error;
        auto song = SaveBinarySongDataSystem::LoadTileDataFromResource(res, o.key, &error);
        ASSERT_TRUE(song) << o.key << ": " << error;
        const std::vector<int> expected = parseLine(o.notes);
        ASSERT_FALSE(expected.empty()) << o.key;
        const int lowest = *std::min_element(expected.begin(), expected.end());
        const std::vector<int> heard = heardLine(*song, lowest, expected.size());
        EXPECT_EQ(names(heard), names(expected)) << o.key;
    }
}
