#pragma once
// The player's wallet: gems, lives and unlocked songs change here and nowhere else. Each payment
// is one call that checks its rule and writes everything it changes as one batch of the store
// (KeyValueStore::setAll), so a kill or a full disk leaves the state before or after it, never a
// mix. It returns whether the payment was made. The amounts the game pays and charges are defined
// here once; everything else (the screens, the rule checks, the tools) reads them from here.
// Song prices are the catalogue's (assets), given by the song list with each purchase.
//
//   Wallet wallet(engine().store());
//   if (!wallet.buySong(songKey, price)) showNoCoins();
#include <cstdint>
#include <string_view>

#include "common/StoredKeys.h"
#include "engine/store.h"

namespace com::velut::tolvek {

class Wallet {
  public:
    static constexpr int32_t kMostLifes = 10;      // lives are capped here by every adding write
    static constexpr int32_t kFirstLifes = 5;      // stored at the first start
    static constexpr int32_t kFirstGems = 50;      // stored at the first start
    static constexpr int32_t kRevivePrice = 10;    // gems for a revive
    static constexpr int32_t kLifesPerAdvert = 2;  // the menu's and the run panels' lives advert
    static constexpr int32_t kGemsPerAdvert = 20;  // the shop's gems advert
    static constexpr int32_t kSongReward = 25;     // a completed song's results, not doubled
    static constexpr int32_t kDoubledReward = 50;  // the same, doubled by an advert

    explicit Wallet(engine::KeyValueStore& store) : store_(store) {}

    int32_t gems() const { return readInt(store_, StoredKeys::Gems); }
    int32_t lifes() const { return readInt(store_, StoredKeys::Lifes); }
    // Songs are unlocked by their key (common/SongMarks.h tells of the rows an older game used).
    bool unlocked(std::string_view songKey) const {
        return store_.hasKey(StoredKeys::Unlocked(songKey));
    }

    // The start-up screen: both balances written back, the first amounts where absent.
    void startUp();
    // A start that skips the start-up screen: the first amounts, only where absent.
    void fillAbsent();

    // Lives from an advert or the timer, capped at kMostLifes in the one write. `also` goes in
    // the same transaction (the timer's next wait).
    bool addLifes(int32_t count, const engine::StoreWrites& also = {});
    // One life for a run: made only while one is left.
    bool takeLife();
    // A balance above the ceiling (an older game's) comes down to it.
    bool capLifes();

    // Gems paid: an advert, the results, the gift. `also` goes in the same transaction (the
    // gift's next wait and its reminder).
    bool payGems(int32_t amount, const engine::StoreWrites& also = {});
    // Gems spent (a revive): made only when the balance holds the price.
    bool spendGems(int32_t price);
    // A song bought with gems: its unlock and its price in one transaction, only when the
    // balance holds the price.
    bool buySong(std::string_view songKey, int32_t price);
    // A song unlocked without gems (an advert, the first song).
    bool unlockSong(std::string_view songKey);
    // Rows are no song's name: a row number here would be read as a text.
    bool unlocked(int) const = delete;
    bool buySong(int, int32_t) = delete;
    bool unlockSong(int) = delete;

  private:
    engine::KeyValueStore& store_;
};

}  // namespace com::velut::tolvek
