/*
 * Changes the shared tallies: Count with 3 and then 2 on a new key returns 5, while GetQuantity
 * reads an absent key as 0 without creating it.
 */
#include "progress/Counter.h"

namespace com::velut::tolvek {

int32_t Counter::Count(const std::string& key, int32_t value) {
    auto [it, inserted] = countData.try_emplace(key, value);
    if (!inserted) it->second += value;
    return it->second;
}

int32_t Counter::GetQuantity(const std::string& key) {
    auto it = countData.find(key);
    return it == countData.end() ? 0 : it->second;
}

void Counter::Remove(const std::string& key) {
    countData.erase(key);
}

// A repeated keyId overwrites its record, yet bad still rises by one.
void Counter::AddNote(const std::string& keyId, int32_t _score) {
    if (!note) note.emplace();
    (*note)[keyId] = _score;
    ++bad;
}

void Counter::Clear() {
    countData.clear();
    if (note) note->clear();
    bad = 0;
}

}  // namespace com::velut::tolvek
