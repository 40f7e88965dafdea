/*
 * Watches the store and the engine while the game runs and keeps the first rule it sees broken.
 * Each write is checked at once in onWrite and also queued; afterFrame, called after each frame,
 * then matches the frame's queued rises in gems, lives and unlocks against what could have paid
 * for them. Credits for scored runs and gift claims carry over between frames until they are spent
 * or the scene changes. A reset of progress clears the frame's queue without settling it.
 */
#include "scenes/GameInvariants.h"

#include <algorithm>
#include <utility>

#include "ads/AdsManager.h"
#include "common/SceneIndex.h"
#include "common/SongMarks.h"
#include "common/StoredKeys.h"
#include "common/StoredTime.h"
#include "common/Wallet.h"
#include "engine/ad_networks.h"
#include "engine/time.h"
#include "meta/LifesNotificationHandler.h"
#include "meta/Mosueover.h"
#include "meta/NotificationHandler.h"

namespace com::velut::tolvek::scenes {

namespace {

// What one rewarded advert or a scored run pays, as the wallet pays it.
constexpr int32_t kAdvertGems = Wallet::kGemsPerAdvert;
constexpr int32_t kAdvertLives = Wallet::kLifesPerAdvert;
constexpr int32_t kResultsGems = Wallet::kSongReward;
constexpr int32_t kDoubledResultsGems = Wallet::kDoubledReward;

// Empty both for an absent value and for one stored as text.
std::optional<int32_t> intOf(const std::optional<engine::StoredValue>& v) {
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<int32_t>(&*v)) return *i;
    return std::nullopt;
}

// The prefix alone does not match: something must follow it, such as a song's key.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Keys whose value only ever rises.
bool neverFalls(std::string_view key) {
    return key == StoredKeys::HighScore.text || key == StoredKeys::mananscorecounter.text ||
           key == StoredKeys::hatCounter.text || startsWith(key, StoredKeys::Stars.prefix) ||
           startsWith(key, StoredKeys::Hats.prefix);
}

std::string show(const engine::StoredValue& v) {
    if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    return "\"" + std::get<std::string>(v) + "\"";
}

}  // namespace

GameInvariants::GameInvariants(engine::Engine& engine, engine::WatchedStore& store)
    : engine_(engine), store_(store) {
    // Adverts watched before the referee existed are the baseline, so they pay for nothing later.
    if (const auto* networks = engine.platform().inProcessAdNetworks())
        advertsSeen_ = networks->state().rewardedWatched;
    store_.setWatcher([this](std::string_view key, const std::optional<engine::StoredValue>& before,
                             const engine::StoredValue& after) { onWrite(key, before, after); });
    sceneAtFrameStart_ = engine.sceneLoads();
}

GameInvariants::~GameInvariants() {
    // The watcher captures this object, so it must be gone before the object is.
    store_.setWatcher({});
}

void GameInvariants::fail(std::string what) {
    // Later failures are dropped, so the message names the first thing that went wrong.
    if (!broken_) broken_ = std::move(what);
}

void GameInvariants::onWrite(std::string_view key, const std::optional<engine::StoredValue>& before,
                             const engine::StoredValue& after) {
    frameWrites_.push_back({std::string(key), before, after});
    // Text written to a number's key leaves this empty, which the checks below treat as broken.
    const std::optional<int32_t> b = intOf(before), a = intOf(engine::StoredValue(after));
    const std::string written = "\"" + std::string(key) + "\" written " + show(after) +
                                (before ? " over " + show(*before) : " (absent before)");
    if (key == StoredKeys::Lifes.text && (!a || *a < 0 || *a > Wallet::kMostLifes))
        fail(written + ": lives stay within 0 to 10");
    if (key == StoredKeys::Gems.text && (!a || *a < 0)) fail(written + ": gems never go below 0");
    if ((startsWith(key, StoredKeys::Stars.prefix) || startsWith(key, StoredKeys::Hats.prefix)) &&
        (!a || *a < 0 || *a > 3))
        fail(written + ": a song's stars and crowns stay within 0 to 3");
    // The player's reset of progress is the one write that takes progress back.
    if (key == StoredKeys::ProgressResets.text) resetInFrame_ = true;
    // A first write has nothing to fall from, and an equal value passes. The reset key is checked
    // just above, so a reset must write it before the keys it lowers; a fall written earlier in
    // the frame has already failed.
    if (neverFalls(key) && b && (!a || *a < *b) && !resetInFrame_)
        fail(written + ": it never falls");
}

void GameInvariants::settleFrame() {
    // Reads and clears the flag together, so a reset excuses only its own frame.
    if (std::exchange(resetInFrame_, false)) {
        // A reset pays nothing: gems and lives go back to a first start's.
        frameWrites_.clear();
        return;
    }
    int adverts = 0;
    if (const auto* networks = engine_.platform().inProcessAdNetworks()) {
        const int watched = networks->state().rewardedWatched;
        // Only adverts finished since the last count can pay in this frame.
        adverts = watched - advertsSeen_;
        advertsSeen_ = watched;
    }
    totals_.advertsWatched += adverts;
    // Spends one of the frame's adverts or records a failure, so a single advert cannot pay for
    // two things.
    const auto useAdvert = [&](const std::string& what) {
        if (adverts > 0) {
            --adverts;
            return true;
        }
        fail(what + " with no rewarded advert watched to its end in that frame to pay for it");
        return false;
    };

    // Lives and unlocks are settled over the frame (a rise and its cap, a purchase's two writes);
    // gems rise by rise, each rise one payment.
    std::optional<int32_t> livesBefore, livesAfter;
    std::optional<int64_t> timerMinutes;
    bool gemsFell = false;
    std::vector<std::string> unlocks;
    int scores = 0;
    // The song list unlocks the catalogue's first song free every time it starts.
    const Mosueover* list = engine_.findObjectOfType<Mosueover>(true);
    const std::string freeSong = StoredKeys::Unlocked(
        list && !list->songsStrings.empty() ? list->songsStrings.front() : kRowKeyedSongs[0]);
    // The older game's unlocks, read once by song key, were paid for then.
    bool migrated = false;
    for (const Write& w : frameWrites_) {
        const std::optional<int32_t> b = intOf(w.before), a = intOf(w.after);
        if (w.key == StoredKeys::Gems.text && a) {
            // The first write of the gems sets up the starting amount; it must match that amount
            // and is not counted as paid.
            if (!b) {
                if (*a != Wallet::kFirstGems)
                    fail("the first gems were " + std::to_string(*a) + ", not " +
                         std::to_string(Wallet::kFirstGems));
                continue;
            }
            const int32_t rise = *a - *b;
            if (rise < 0) gemsFell = true;
            if (rise <= 0) continue;
            totals_.gemsPaid += rise;
            // Open gift credit is charged before any other source: with a credit of 5, a rise of 5
            // leaves 0 and the next rise must find another payer.
            if (giftGemsCredit_ > 0) {
                // A claim pays its gems in one write, as it starts.
                if (rise > giftGemsCredit_)
                    fail(std::to_string(rise) + " gems were paid beyond what the gift claims " +
                         "so far pay");
                giftGemsCredit_ = std::max(0, giftGemsCredit_ - rise);
            } else if (rise == 1) {
                fail("a gem was paid beyond what the gift claims so far pay");
            } else if (rise == kAdvertGems) {
                useAdvert("20 gems were paid");
            } else if (rise == kResultsGems || rise == kDoubledResultsGems) {
                // Doubled gems may come after their run was left (its advert still loading or
                // on the screen).
                if (resultsCredit_ > 0)
                    --resultsCredit_;
                else if (rise == kDoubledResultsGems && doublingsLeftBehind_ > 0)
                    --doublingsLeftBehind_;
                else
                    fail(std::to_string(rise) + " gems were paid with no scored run left to pay");
                // Doubled gems need two things: the run's credit, taken above, and an advert
                // finished in this very frame.
                if (rise == kDoubledResultsGems) useAdvert("the doubled results gems were paid");
            } else {
                fail("gems rose by " + std::to_string(rise) + ", which nothing earned pays");
            }
        } else if (w.key == StoredKeys::Lifes.text && a) {
            if (!b) {
                if (*a != Wallet::kFirstLifes)
                    fail("the first lives were " + std::to_string(*a) + ", not " +
                         std::to_string(Wallet::kFirstLifes));
                continue;
            }
            // The first old value and the last new one are kept, so writes of 4 to 5 and 5 to 6
            // settle as one rise of 2.
            if (!livesBefore) livesBefore = *b;
            livesAfter = *a;
        } else if (w.key == StoredKeys::timeSet2.text) {
            const engine::WallClock& clock = engine_.platform().clock();
            const auto* was = w.before ? std::get_if<std::string>(&*w.before) : nullptr;
            const auto* now = std::get_if<std::string>(&w.after);
            std::optional<LocalDateTime> from = was ? parseStoredTime(*was, clock) : std::nullopt;
            std::optional<LocalDateTime> to = now ? parseStoredTime(*now, clock) : std::nullopt;
            // Once set, even to 0, this makes a rise in lives count as the timer's rather than an
            // advert's. A missing or unreadable time, or one moved backwards, earns 0 minutes.
            timerMinutes = from && to ? std::max<int64_t>(0, wholeMinutes(*to - *from)) : 0;
        } else if (startsWith(w.key, StoredKeys::Unlocked.prefix) && !w.before &&
                   w.key != freeSong) {
            unlocks.push_back(w.key);
        } else if (w.key == StoredKeys::SongMarksByKey.text) {
            migrated = true;
        } else if (w.key == StoredKeys::mananscorecounter.text) {
            // RunProgress::scoreRun writes this key once per run, even for no stars, so writes are
            // counted here and not the change in value.
            ++scores;
        }
    }
    // Only a net rise is checked; lives lost or unchanged over the frame need no payer.
    if (livesBefore && livesAfter && *livesAfter > *livesBefore) {
        const int32_t rise = *livesAfter - *livesBefore;
        totals_.livesPaid += rise;
        if (timerMinutes) {
            // Whole lives only: if a life took 10 minutes, 25 minutes would earn 2.
            const int64_t earned = *timerMinutes / LifesNotificationHandler::kMinutesPerLife;
            if (rise > earned)
                fail("the lives timer paid " + std::to_string(rise) + " lives for " +
                     std::to_string(*timerMinutes) + " minutes");
        } else if (useAdvert(std::to_string(rise) + " lives were paid") && rise > kAdvertLives) {
            fail("an advert paid " + std::to_string(rise) + " lives, more than 2");
        }
    }
    // The mark that the older unlocks were read clears every unlock of its frame, wherever it
    // stands among the writes.
    if (migrated) unlocks.clear();
    for (const std::string& key : unlocks) {
        ++totals_.unlocksPaid;
        // Decided after the loop, so the fall in gems and the unlock may be written in either
        // order. Without a fall, each unlock needs an advert of its own.
        if (!gemsFell) useAdvert("\"" + key + "\" was unlocked without its gems");
    }
    if (scores > 0) {
        totals_.runsScored += scores;
        scoresThisBoard_ += scores;
        // Credited after the loop, so gems for a run have to be paid in a later frame than the one
        // that scored it.
        resultsCredit_ += scores;
        // The count runs on across frames until a scene load clears it, so a second scoring many
        // frames later is caught too.
        if (scoresThisBoard_ > 1) fail("one run on the board was scored twice");
    }
    frameWrites_.clear();
}

void GameInvariants::afterFrame() {
    // A claim pays in the frame it starts: its credit is there before the frame's writes settle.
    if (const NotificationHandler* gift = engine_.findObjectOfType<NotificationHandler>(true)) {
        // Only the change to claiming counts; a claim that lasts many frames adds its credit once.
        if (gift->claiming() && !claiming_) {
            ++totals_.giftClaims;
            giftGemsCredit_ += gift->diamonds;
        }
        claiming_ = gift->claiming();
    }
    // Comes before the scene check below, which wipes the credits: writes from a scene's last
    // frame can still use them.
    settleFrame();
    // Looked up, never made: the referee must not change the game it watches.
    if (const AdsManager* ads = engine_.findObjectOfType<AdsManager>(true)) {
        const std::vector<std::string>& calls = ads->calls;
        // A list shorter than the part already read is a new or emptied one, so reading starts
        // over.
        if (callsSeen_ > calls.size()) callsSeen_ = 0;
        for (; callsSeen_ < calls.size(); ++callsSeen_)
            if (calls[callsSeen_] == "ShowRewardedVideoForDoubleDiamonds" && resultsCredit_ > 0)
                doublingAsked_ = true;
    }
    // What the scene that ran this frame may still pay, once it has gone, it can no longer: but
    // for the doubled gems of a run whose player asked for them there.
    if (engine_.sceneLoads() != sceneAtFrameStart_) {
        sceneAtFrameStart_ = engine_.sceneLoads();
        scoresThisBoard_ = 0;
        // A run left with its doubling asked for but unpaid moves from resultsCredit_ to this
        // count, which only a rise of the doubled amount can spend. Without the request the credit
        // simply lapses.
        if (resultsCredit_ > 0 && doublingAsked_) ++doublingsLeftBehind_;
        doublingAsked_ = false;
        resultsCredit_ = 0;
        giftGemsCredit_ = 0;
        claiming_ = false;
    }
    const int scene = engine_.activeSceneIndex();
    if (scene < kLoadingScene || scene > kAdvertScene)
        fail("the scene is " + std::to_string(scene) + ", not one of 0 to 3");
    const float scale = engine_.time().timeScale;
    // Exact comparison is meant: RunProgress stops time with a plain 0, and no slowed or partial
    // scale is allowed.
    if (scale != 0.0f && scale != 1.0f)
        fail("the time scale is " + std::to_string(scale) + ", not 0 or 1");
}

}  // namespace com::velut::tolvek::scenes
