/*
 * Walks two songs in a fixed order and stops at the first difference: the song's own numbers, then
 * the row count, then row by row, each row's notes before its other members. The helpers return
 * true for "same" and chain with &&, so a false travels straight up to songDifference. The text
 * travels separately, through one string that only a failed comparison fills; the path in it grows
 * on the way down, from row to note to member.
 */
#pragma once
// Member-by-member comparison of two songs, for save and load round trips. Reals are compared by
// their bits, so a song must come back exactly as it was saved (0 and -0 differ). "postra" and
// "songDataModel" are never saved and are not compared.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "song/SongTileData.h"

namespace song_test {

namespace detail {

// Six decimals can hide a difference: 1.0f and the next float above it both print as 1.000000, but
// their bits read 1065353216 and 1065353217.
inline std::string show(float v) {
    return std::to_string(v) + " (bits " + std::to_string(std::bit_cast<uint32_t>(v)) + ")";
}
inline std::string show(int32_t v) {
    return std::to_string(v);
}
inline std::string show(bool v) {
    return v ? "true" : "false";
}
inline std::string show(com::velut::tolvek::TileType v) {
    return std::to_string(static_cast<int32_t>(v));
}

template <class T>
bool same(T a, T b) {
    // Comparing bits also lets a NaN match an identical NaN, which == would report as a
    // difference.
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    } else {
        return a == b;
    }
}

// Appends "where: a vs b" to *out when the values differ; true when they are the same.
template <class T>
bool compare(const std::string& where, T a, T b, std::string* out) {
    // Leaves *out untouched on a match, so a string that starts empty stays empty until something
    // differs.
    if (same(a, b)) return true;
    *out = where + ": " + show(a) + " vs " + show(b);
    return false;
}

inline bool compareNote(const std::string& where, const NoteData& a, const NoteData& b,
                        std::string* out) {
    // The && chain must stop at the first false: a later mismatch would overwrite the text in
    // *out.
    return compare(where + ".timeAppear", a.timeAppear, b.timeAppear, out) &&
           compare(where + ".nodeID", a.nodeID, b.nodeID, out) &&
           compare(where + ".duration", a.duration, b.duration, out) &&
           compare(where + ".durationInTick", a.durationInTick, b.durationInTick, out) &&
           compare(where + ".tickAppear", a.tickAppear, b.tickAppear, out) &&
           compare(where + ".volume", a.volume, b.volume, out);
}

inline bool compareRow(const std::string& where, const com::velut::tolvek::TileData& a,
                       const com::velut::tolvek::TileData& b, std::string* out) {
    // Equal counts are settled first because the loop below indexes both lists with a's size.
    if (a.notes.size() != b.notes.size()) {
        *out = where + ": " + std::to_string(a.notes.size()) + " notes vs " +
               std::to_string(b.notes.size());
        return false;
    }
    for (std::size_t i = 0; i < a.notes.size(); ++i) {
        if (!compareNote(where + ".notes[" + std::to_string(i) + "]", a.notes[i], b.notes[i], out))
            return false;
    }
    return compare(where + ".type", a.type, b.type, out) &&
           compare(where + ".subType", a.subType, b.subType, out) &&
           compare(where + ".soundDelay", a.soundDelay, b.soundDelay, out) &&
           compare(where + ".startTime", a.startTime, b.startTime, out) &&
           compare(where + ".startTimeInTicks", a.startTimeInTicks, b.startTimeInTicks, out) &&
           compare(where + ".durationInTicks", a.durationInTicks, b.durationInTicks, out) &&
           compare(where + ".duration", a.duration, b.duration, out) &&
           compare(where + ".score", a.score, b.score, out) &&
           compare(where + ".lastile", a.lastile, b.lastile, out);
}

}  // namespace detail

// The first member where the songs differ, in words ("titledata[3].notes[0].volume: ..."); empty
// when they are the same.
inline std::string songDifference(const com::velut::tolvek::SongTileData& a,
                                  const com::velut::tolvek::SongTileData& b) {
    std::string out;
    if (!detail::compare("BPM", a.BPM, b.BPM, &out) ||
        !detail::compare("tickPerQuarterNote", a.tickPerQuarterNote, b.tickPerQuarterNote, &out) ||
        !detail::compare("denominator", a.denominator, b.denominator, &out))
        return out;
    // A missing row list counts as zero rows, so it equals an empty one, and the loop never
    // dereferences a null list.
    const std::size_t rowsA = a.titledata ? a.titledata->size() : 0;
    const std::size_t rowsB = b.titledata ? b.titledata->size() : 0;
    if (rowsA != rowsB) return std::to_string(rowsA) + " rows vs " + std::to_string(rowsB);
    for (std::size_t i = 0; i < rowsA; ++i) {
        const std::string where = "titledata[" + std::to_string(i) + "]";
        const auto& rowA = (*a.titledata)[i];
        const auto& rowB = (*b.titledata)[i];
        // Two missing rows at the same index count as equal; past this block both rows can be
        // dereferenced.
        if (!rowA || !rowB) {
            if (rowA || rowB) return where + ": missing in one song only";
            continue;
        }
        if (!detail::compareRow(where, *rowA, *rowB, &out)) return out;
    }
    return out;
}

}  // namespace song_test
