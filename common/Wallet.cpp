/*
 * Changes the stored balances and song unlocks, holding no copy of them: each method reads the
 * current balance from the store, checks its rule, then hands its writes to setAll in one call. A
 * refused change writes nothing and returns false.
 */
#include "common/Wallet.h"

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace com::velut::tolvek {

namespace {

// Puts the caller's extra writes behind the wallet's own, so both reach the store in the same
// batch.
void append(engine::StoreWrites& writes, const engine::StoreWrites& also) {
    writes.insert(writes.end(), also.begin(), also.end());
}

}  // namespace

void Wallet::startUp() {
    // The presence of the key decides, not its value, so a player with 0 lives keeps 0 and is not
    // given the first amount again.
    const int32_t lifes = store_.hasKey(StoredKeys::Lifes.text) ? this->lifes() : kFirstLifes;
    const int32_t gems = store_.hasKey(StoredKeys::Gems.text) ? this->gems() : kFirstGems;
    store_.setAll(
        {{std::string(StoredKeys::Lifes.text), lifes}, {std::string(StoredKeys::Gems.text), gems}});
}

void Wallet::fillAbsent() {
    engine::StoreWrites writes;
    if (!store_.hasKey(StoredKeys::Lifes.text))
        writes.emplace_back(StoredKeys::Lifes.text, kFirstLifes);
    if (!store_.hasKey(StoredKeys::Gems.text))
        writes.emplace_back(StoredKeys::Gems.text, kFirstGems);
    if (!writes.empty()) store_.setAll(writes);
}

bool Wallet::addLifes(int32_t count, const engine::StoreWrites& also) {
    if (count < 0) {
        engine::logWarning("wallet: " + std::to_string(count) + " lives are no lives to add");
        return false;
    }
    // The cap covers the sum: 9 lives plus 2 are stored as 10. At the ceiling the call still
    // writes `also` and returns true, so a timer's next wait is saved even when no life is gained.
    engine::StoreWrites writes = {
        {std::string(StoredKeys::Lifes.text), std::min(lifes() + count, kMostLifes)}};
    append(writes, also);
    store_.setAll(writes);
    return true;
}

bool Wallet::takeLife() {
    const int32_t left = lifes();
    if (left <= 0) return false;
    store_.setAll({{std::string(StoredKeys::Lifes.text), left - 1}});
    return true;
}

// True means a balance was lowered; at or below the ceiling nothing is written.
bool Wallet::capLifes() {
    if (lifes() <= kMostLifes) return false;
    store_.setAll({{std::string(StoredKeys::Lifes.text), kMostLifes}});
    return true;
}

bool Wallet::payGems(int32_t amount, const engine::StoreWrites& also) {
    if (amount < 0) {
        engine::logWarning("wallet: " + std::to_string(amount) + " gems are no payment");
        return false;
    }
    engine::StoreWrites writes = {{std::string(StoredKeys::Gems.text), gems() + amount}};
    append(writes, also);
    store_.setAll(writes);
    return true;
}

bool Wallet::spendGems(int32_t price) {
    const int32_t held = gems();
    // A price equal to the balance is allowed and leaves 0. A negative price is refused, since
    // subtracting it would add gems.
    if (price < 0 || held < price) return false;
    store_.setAll({{std::string(StoredKeys::Gems.text), held - price}});
    return true;
}

bool Wallet::buySong(std::string_view songKey, int32_t price) {
    const int32_t held = gems();
    if (songKey.empty() || price < 0 || held < price) return false;
    // unlocked() asks whether this key exists, so it is the write itself that unlocks the song;
    // the 1 is not looked at there.
    store_.setAll({{StoredKeys::Unlocked(songKey), int32_t{1}},
                   {std::string(StoredKeys::Gems.text), held - price}});
    return true;
}

bool Wallet::unlockSong(std::string_view songKey) {
    if (songKey.empty()) return false;
    store_.setAll({{StoredKeys::Unlocked(songKey), int32_t{1}}});
    return true;
}

}  // namespace com::velut::tolvek
