/*
 * Runs one full-screen advert at a time and reports to its caller whether it was watched. present
 * stores the caller's callback, update counts down to the end time, and a skip or close press goes
 * through finish, which hands the result back. The stored callback also marks an advert as up,
 * while ranOut_ decides which of the two presses counts.
 */
#include "ads/HouseAdvert.h"

#include <array>
#include <cmath>
#include <utility>

namespace com::velut::tolvek {

namespace {

// A disc colour of its own for each advert in turn.
constexpr std::array<engine::Color, 5> kDiscColours = {
    engine::Color{0.95f, 0.77f, 0.2f, 1}, engine::Color{0.86f, 0.2f, 0.27f, 1},
    engine::Color{0.55f, 0.45f, 0.85f, 1}, engine::Color{0.25f, 0.6f, 0.85f, 1},
    engine::Color{0.3f, 0.68f, 0.4f, 1}};

void setShown(const engine::Ref<engine::GameObject>& o, bool shown) {
    if (engine::GameObject* g = o.get()) g->setActive(shown);
}

}  // namespace

// Adverts and banners share this cursor, which wraps: with 3 songs, a cursor of 4 gives songs[1].
// An empty list gives null and leaves the cursor where it is.
const HouseAdvert::Song* HouseAdvert::nextSong() {
    if (songs.empty()) return nullptr;
    const Song* song = &songs[nextSong_ % songs.size()];
    ++nextSong_;
    return song;
}

void HouseAdvert::present(engine::ads::AdvertKind kind, double seconds,
                          std::function<void(bool)> finished) {
    // One advert at a time: one still up when the next comes counts as skipped.
    if (finished_) finish(false);
    const bool rewarded = kind == engine::ads::AdvertKind::Rewarded;
    // Read before nextSong moves the cursor, so turn 6 takes disc colour 6 % 5 = 1.
    const std::size_t turn = nextSong_;
    if (const Song* song = nextSong()) {
        if (title) title->text = song->title;
        if (composer) composer->text = song->composer;
    }
    if (disc) disc->color = kDiscColours[turn % kDiscColours.size()];
    if (kindText) kindText->text = rewarded ? "Watch to the end for your reward" : "Advert";
    if (engine::GameObject* s = skip.get(); s && s->childCount() > 0)
        if (auto* caption = s->child(0).getComponent<engine::Text>())
            caption->text = rewarded ? "Skip (no reward)" : "Skip";
    finished_ = std::move(finished);
    endsAt_ = engine().realtimeSinceStartup() + seconds;
    ranOut_ = false;
    setShown(screen, true);
    setShown(skip, true);
    setShown(close, false);
    setShown(countdownBadge, true);
    showRemaining();
}

void HouseAdvert::showRemaining() {
    const double left = endsAt_ - engine().realtimeSinceStartup();
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when time is up; a late frame's
    // negative value is held at 0.
    if (countdown)
        countdown->text = std::to_string(static_cast<int>(std::ceil(std::max(left, 0.0))));
}

void HouseAdvert::update() {
    if (!finished_ || ranOut_) return;
    showRemaining();
    // The small tolerance keeps a rounding error in the clock from costing another frame.
    if (engine().realtimeSinceStartup() + 1e-9 < endsAt_) return;
    ranOut_ = true;
    setShown(skip, false);
    setShown(countdownBadge, false);
    setShown(close, true);
}

void HouseAdvert::AdvertSkip() {
    if (finished_ && !ranOut_) finish(false);
}

void HouseAdvert::AdvertClose() {
    if (finished_ && ranOut_) finish(true);
}

// Callers check finished_ first, because calling an empty std::function throws.
void HouseAdvert::finish(bool watched) {
    // Hidden before the callback runs, or an advert presented from inside it would be hidden too.
    setShown(screen, false);
    // Taken out first: the network's callback may present the next advert.
    std::function<void(bool)> finished = std::exchange(finished_, {});
    finished(watched);
}

void HouseAdvert::showBanner(bool shown) {
    if (shown && bannerText)
        if (const Song* song = nextSong())
            bannerText->text = "Play \"" + song->title + "\" on Tolvek";
    setShown(banner, shown);
}

bool HouseAdvert::bannerShown() const {
    const engine::GameObject* b = banner.get();
    return b && b->activeInHierarchy();
}

}  // namespace com::velut::tolvek
