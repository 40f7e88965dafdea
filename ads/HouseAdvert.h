#pragma once
// What an in-process advert network shows: a full-screen house advert for one of the game's own
// songs, with a countdown, a skip control while it runs and a close control once it has run out;
// and the banner, a strip along the bottom of the screen. Everything counts in real time, so it
// works while the game is frozen. It sits on the advert service's overlay, kept across loads.
#include <functional>
#include <string>
#include <vector>

#include "engine/ad_networks.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

class HouseAdvert : public engine::Component, public engine::ads::AdvertPresenter {
  public:
    struct Song {
        std::string title;
        std::string composer;
    };

    engine::Ref<engine::GameObject> screen;  // the full-screen advert, over every press
    engine::Ref<engine::GameObject> skip;    // shown while it runs
    engine::Ref<engine::GameObject> close;   // shown once it has run out
    engine::Ref<engine::GameObject> countdownBadge;
    engine::Ref<engine::Text> countdown;
    engine::Ref<engine::Text> kindText;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> composer;
    engine::Ref<engine::Image> disc;
    engine::Ref<engine::GameObject> banner;
    engine::Ref<engine::Text> bannerText;
    std::vector<Song> songs;  // what the adverts advertise, in turn

    void present(engine::ads::AdvertKind kind, double seconds,
                 std::function<void(bool)> finished) override;
    void showBanner(bool shown) override;

    void update() override;

    void AdvertSkip();   // a rewarded advert skipped pays nothing
    void AdvertClose();  // once it has run out: reports it watched

    bool showing() const { return static_cast<bool>(finished_); }
    bool bannerShown() const;

    ENGINE_OPERATIONS(HouseAdvert, engine::Component, {"AdvertSkip", &HouseAdvert::AdvertSkip},
                      {"AdvertClose", &HouseAdvert::AdvertClose})

  private:
    void finish(bool watched);
    void showRemaining();
    const Song* nextSong();

    std::function<void(bool)> finished_;
    double endsAt_ = 0;  // real time
    bool ranOut_ = false;
    std::size_t nextSong_ = 0;
};

}  // namespace com::velut::tolvek
