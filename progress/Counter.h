/*
 * Holds its state in static members, so the whole program shares one set of tallies and values
 * carry over until Clear runs.
 */
#pragma once
// Keyed tallies and per-tile records of a run; cleared by the game logic's full reset.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace com::velut::tolvek {

class Counter {
  public:
    static inline const std::string KeyScore = "Score";
    static inline const std::string KeyHeart = "Heart";
    static inline const std::string KeyBonus = "Bonus";
    static inline const std::string KeyStar = "Star";
    static inline const std::string KeyCrown = "Crown";

    static int32_t Count(const std::string& key, int32_t value);
    static int32_t GetQuantity(const std::string& key);
    static void Remove(const std::string& key);
    static void AddNote(const std::string& keyId, int32_t _score);
    static void Clear();

    // Unset until the first AddNote; Clear empties the map but leaves it set, so has_value does
    // not mean that records exist.
    static inline std::optional<std::map<std::string, int32_t>> note;
    // Raised by each AddNote call, repeated keys included.
    static inline int32_t bad = 0;
    static inline std::map<std::string, int32_t> countData;
};

}  // namespace com::velut::tolvek
