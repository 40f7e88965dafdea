#include "ads/AdsBuilder.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsInitializer.h"
#include "ads/HouseAdvert.h"
#include "common/Palette.h"
#include "common/UiObject.h"
#include "engine/ad_networks.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween_animation.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr int kOverAllScenes = 100;  // the overlay's sorting order: above every scene's canvas
constexpr Color kWhite = palette::kWhite;
constexpr Color kMessageCard = palette::kMessage;
constexpr Color kAdvertBackdrop = palette::kAdvertDark;
constexpr Color kMuted = palette::kOnDark;
constexpr Color kSkip{0.4f, 0.43f, 0.52f, 1};
constexpr Color kClose = palette::kSecondary;
constexpr Color kBadge = palette::kAccent;
constexpr Color kBanner = palette::kBanner;
constexpr float kMessageY = kAdvertMessagesMiddle;
constexpr Vec2 kMessageSize{820, 150};
constexpr double kMessageTime = 3;    // real seconds a message stays before it shrinks away
constexpr float kBannerHeight = 160;  // the standard banner, 320 x 50, across the screen

// The songs the house adverts advertise, from the catalogue the song list reads.
std::vector<HouseAdvert::Song> catalogueSongs(engine::Engine& e) {
    std::vector<HouseAdvert::Song> songs;
    std::string reason;
    const std::optional<std::string> text = e.resources().loadText("songs/catalogue", &reason);
    if (!text) {
        engine::logWarning("house adverts: songs/catalogue: " + reason + "; they show no song");
        return songs;
    }
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("songs") || !doc["songs"].is_array()) return songs;
    const auto member = [](const nlohmann::json& o, const char* name) {
        return o.contains(name) && o[name].is_string() ? o[name].get<std::string>() : std::string();
    };
    for (const nlohmann::json& song : doc["songs"]) {
        if (!song.is_object() || member(song, "title").empty()) continue;
        songs.push_back({member(song, "title"), member(song, "composer")});
    }
    return songs;
}

// A message of the panel: a card with its text. Its tween, restarted each time it is shown,
// keeps it a few seconds and then shrinks it away (in real time: the game may be frozen).
GameObject& message(engine::Engine& e, const char* name, GameObject& panel,
                    const std::string& text) {
    GameObject& card = uiObject(e, name, &panel, kMessageSize, {0, kMessageY});
    uiRounded(card, kMessageCard, 36);
    uiLabel(e, "Text", &card, {kMessageSize.x - 60, kMessageSize.y}, {}, text, 44, kWhite);
    auto& tween = card.addComponent<engine::TweenAnimation>();
    tween.kind = engine::TweenKind::Scale;
    tween.from = Vec3{1, 1, 1};
    tween.to = {0, 0, 1};
    tween.delay = kMessageTime;
    tween.duration = 0.3;
    tween.ease = engine::Ease::InBack;
    tween.realTime = true;
    tween.autoplay = false;
    tween.onComplete = [shown = card.ref()] {
        if (GameObject* o = shown.get()) o->setActive(false);
    };
    card.setActive(false);
    return card;
}

// The loading message: a beating disc (its first child, whose tween the service restarts) and
// its text. The service hides it after its wait.
GameObject& loadingMessage(engine::Engine& e, GameObject& panel) {
    GameObject& card = uiObject(e, "loadingAd", &panel, kMessageSize, {0, kMessageY});
    uiRounded(card, kMessageCard, 36);
    GameObject& disc = uiObject(e, "Disc", &card, {90, 90}, {-320, 0});
    uiImage(disc, kBadge).sprite = "disc";
    auto& beat = disc.addComponent<engine::TweenAnimation>();
    beat.kind = engine::TweenKind::Scale;
    beat.from = Vec3{1, 1, 1};
    beat.to = {0.75f, 0.75f, 1};
    beat.duration = 0.4;
    beat.loops = -1;
    beat.loopType = engine::LoopType::Yoyo;
    beat.ease = engine::Ease::InOutSine;
    beat.realTime = true;
    beat.autoplay = false;
    uiLabel(e, "Text", &card, {600, kMessageSize.y}, {50, 0}, "Your advert is on its way", 44,
            kWhite);
    card.setActive(false);
    return card;
}

engine::Button& button(engine::Engine& e, const char* name, GameObject& parent, Vec3 pos,
                       const char* caption, Color color, HouseAdvert& target,
                       const char* operation) {
    GameObject& o = uiObject(e, name, &parent, {520, 130}, pos);
    uiRounded(o, color, 36, true);
    uiLabel(e, "Caption", &o, {500, 130}, {}, caption, 46, kWhite);
    auto& b = o.addComponent<engine::Button>();
    b.onClick.add(target.ref<engine::Component>(), operation);
    return b;
}

// The full-screen house advert over everything; its backdrop takes every press.
void buildAdvertScreen(engine::Engine& e, GameObject& overlay, HouseAdvert& advert) {
    GameObject& screen = uiObject(e, "HouseAdvert", &overlay, engine::kReferenceResolution);
    screen.transform().stretchToParent = true;
    uiScreenLayer(e, "Backdrop", &screen, kAdvertBackdrop);
    uiLabel(e, "Sponsored", &screen, {300, 60}, {-360, 870}, "Advert", 34, kMuted);
    GameObject& badge = uiObject(e, "Countdown", &screen, {120, 120}, {430, 860});
    engine::Image& badgeFace = uiImage(badge, kBadge);
    badgeFace.shape = engine::DrawShape::Circle;
    engine::Text& seconds = uiLabel(e, "Seconds", &badge, {120, 120}, {}, "5", 56, kWhite);
    engine::Text& kind = uiLabel(e, "Kind", &screen, {900, 70}, {0, 700}, "", 40, kMuted);
    GameObject& discObj = uiObject(e, "Disc", &screen, {480, 480}, {0, 280});
    engine::Image& disc = uiImage(discObj, kWhite);
    disc.sprite = "disc";
    engine::Text& title = uiLabel(e, "Title", &screen, {980, 90}, {0, -80}, "", 60, kWhite);
    engine::Text& composer = uiLabel(e, "Composer", &screen, {980, 60}, {0, -170}, "", 38, kMuted);
    uiLabel(e, "Tagline", &screen, {980, 60}, {0, -300}, "Play it on the piano in Tolvek", 42,
            kWhite);
    engine::Button& skip =
        button(e, "Skip", screen, {0, -700, 0}, "Skip", kSkip, advert, "AdvertSkip");
    engine::Button& close =
        button(e, "Close", screen, {0, -700, 0}, "Close", kClose, advert, "AdvertClose");
    close.gameObject().setActive(false);
    screen.setActive(false);

    advert.screen = screen.ref();
    advert.skip = skip.gameObject().ref();
    advert.close = close.gameObject().ref();
    advert.countdownBadge = badge.ref();
    advert.countdown = seconds.ref<engine::Text>();
    advert.kindText = kind.ref<engine::Text>();
    advert.title = title.ref<engine::Text>();
    advert.composer = composer.ref<engine::Text>();
    advert.disc = disc.ref<engine::Image>();
}

// The banner: a strip along the bottom edge. It takes no presses, so that what lies under it
// (the board's last row, the menu's links) still can be played.
void buildBanner(engine::Engine& e, GameObject& overlay, HouseAdvert& advert) {
    GameObject& strip =
        uiObject(e, "Banner", &overlay, {engine::kReferenceResolution.x, kBannerHeight},
                 {0, -engine::kReferenceResolution.y / 2 + kBannerHeight / 2});
    uiImage(strip, kBanner);
    engine::Text& text = uiLabel(e, "Text", &strip, {1000, kBannerHeight}, {}, "", 40, kWhite);
    strip.setActive(false);
    advert.banner = strip.ref();
    advert.bannerText = text.ref<engine::Text>();
}

engine::Ref<AdsManager> buildService(engine::Engine& e) {
    GameObject& overlay = e.createObject("AdsManager");
    overlay.transform().isRect = true;
    overlay.addComponent<engine::Canvas>().sortingOrder = kOverAllScenes;
    auto& ads = overlay.addComponent<AdsManager>();
    auto& advert = overlay.addComponent<HouseAdvert>();
    advert.songs = catalogueSongs(e);

    // Drawn in this order: the banner under the messages, the advert over both.
    buildBanner(e, overlay, advert);
    GameObject& panel = uiObject(e, "msgPanel", &overlay, engine::kReferenceResolution);
    panel.transform().stretchToParent = true;
    ads.noNet = message(e, "noNet", panel, "No connection: adverts need the internet").ref();
    ads.noAd = message(e, "noAd", panel, "No advert right now: try again soon").ref();
    ads.nec = message(e, "nec", panel, "Not enough gems").ref();
    ads.loadingAd = loadingMessage(e, panel).ref();
    panel.setActive(false);
    ads.msgPanel = panel.ref();
    buildAdvertScreen(e, overlay, advert);

    e.keepAcrossLoads(overlay);
    AdsManager::_instance = ads.ref<AdsManager>();
    // A new service is a new run of the game (tests run many in one process): its ids are
    // copied again.
    AdsInitializer::initializeOnce = true;
    if (engine::ads::InProcessAdNetworks* networks = e.platform().inProcessAdNetworks())
        networks->setPresenter(advert.ref<engine::Component>());
    return ads.ref<AdsManager>();
}

}  // namespace

engine::Ref<AdsManager> buildAdverts(engine::Engine& e) {
    AdsManager* living = AdsManager::_instance.get();
    if (!living || living->destroyed()) living = e.findObjectOfType<AdsManager>();
    const engine::Ref<AdsManager> service = living ? living->ref<AdsManager>() : buildService(e);

    // Set up while hidden: it copies its ids as it wakes.
    GameObject& o = e.createObject("AdsInitializer");
    o.setActive(false);
    auto& initializer = o.addComponent<AdsInitializer>();
    initializer.BannerId = kBannerUnitId;
    initializer.InterstitialId = kInterstitialUnitId;
    initializer.firstRewardedVideo = kRewardedUnitId;
    initializer.second_id = kSecondGameId;
    initializer.secondTestMode = kSecondTestMode;
    o.setActive(true);
    // The overlay outlives the scene that moved its messages: each scene starts from the middle.
    placeAdvertMessages(kAdvertMessagesMiddle);
    return service;
}

void placeAdvertMessages(float y) {
    AdsManager* ads = AdsManager::_instance.get();
    if (!ads) return;
    for (const auto& message : {ads->noNet, ads->noAd, ads->nec, ads->loadingAd}) {
        GameObject* card = message.get();
        if (!card) continue;
        const Vec3 p = card->transform().localPosition();
        card->transform().setLocalPosition({p.x, y, p.z});
    }
}

}  // namespace com::velut::tolvek
