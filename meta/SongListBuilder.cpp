#include "meta/SongListBuilder.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Palette.h"
#include "common/PanelToggle.h"
#include "common/UiObject.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween_animation.h"
#include "engine/ui_events.h"
#include "meta/LibraryDrop.h"
#include "meta/SongListScroll.h"
#include "meta/SongRowButtons.h"
#include "meta/SongRowStack.h"
#include "song/FileUtilities.h"
#include "song/PlayerLibrary.h"

namespace com::velut::tolvek {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

using namespace palette;
constexpr Color kRed{0.9f, 0.2f, 0.3f, 1};
constexpr Color kHeartOff{0.62f, 0.7f, 0.86f, 1};
constexpr Color kPlay = palette::kSecondary;
constexpr Color kAdvert{0.16f, 0.5f, 0.95f, 1};
constexpr Color kTab{0.9f, 0.92f, 0.96f, 1};

// Each song's disc in a colour of its own, by row.
constexpr std::array<Color, 10> kDiscColours = {
    Color{0.95f, 0.77f, 0.2f, 1}, Color{0.86f, 0.2f, 0.27f, 1}, Color{0.55f, 0.45f, 0.85f, 1},
    Color{0.25f, 0.6f, 0.85f, 1}, Color{0.3f, 0.68f, 0.4f, 1},  Color{0.2f, 0.45f, 0.6f, 1},
    Color{0.3f, 0.55f, 0.95f, 1}, Color{0.9f, 0.45f, 0.6f, 1},  Color{0.2f, 0.25f, 0.45f, 1},
    Color{0.55f, 0.3f, 0.25f, 1}};

// Layout, in the units of the 1080 x 1920 canvas (origin at its centre).
constexpr float kTabsY = 610;
constexpr Vec2 kTabSize{138, 84};
constexpr float kTabsLeft = -420;
constexpr float kTabGap = 10;
constexpr float kTabsRight = kTabsLeft + 5 * kTabSize.x + 4 * kTabGap;  // left of the back control
constexpr float kTabFont = 28;
constexpr float kNarrowTabFont = 21;  // when more than five tabs share the room
// The back control, right of the tabs.
constexpr Vec2 kBackSize{76, 84};
constexpr float kBackX = 492;
constexpr float kRowsTop = 556;
// From 556 down to -764 is 1320 units, exactly ten strides of 132. Rows are 124 high, which leaves
// 8 units between neighbours.
constexpr float kRowsBottom = -764;
constexpr float kRowStride = 132;
constexpr Vec2 kRowSize{1040, 124};

struct CatalogueSong {
    std::string key;
    std::string title;
    std::string composer;
    std::optional<int> price;
    std::vector<std::string> tabs;  // the catalogue's "tabs": the filter tabs that show it
    bool mine = false;              // one of the player's own songs: free, under "Mine"
    std::string problem;            // a song of the player's that cannot be played: why
};

bool inTab(const CatalogueSong& song, std::string_view tab) {
    return std::find(song.tabs.begin(), song.tabs.end(), tab) != song.tabs.end();
}

// The tabs, left to right: each shows the rows its filter takes. A tab of the catalogue's own
// ("Songs": songs with words, "Easy": the easy tunes, "Timeless": the old pieces every pianist
// meets) shows the songs whose "tabs" name it.
std::vector<SongTab> songTabs(const std::vector<CatalogueSong>& songs) {
    auto tagged = [&songs](std::string tab) {
        std::vector<bool> shown;
        for (const CatalogueSong& s : songs) shown.push_back(inTab(s, tab));
        return [shown](const Mosueover&, int row) {
            return row >= 0 && static_cast<std::size_t>(row) < shown.size() &&
                   shown[static_cast<std::size_t>(row)];
        };
    };
    std::vector<SongTab> tabs;
    tabs.push_back({"All", [](const Mosueover&, int) { return true; }});
    tabs.push_back({"Songs", tagged("Songs")});
    tabs.push_back({"Easy", tagged("Easy")});
    tabs.push_back({"Timeless", tagged("Timeless")});
    SongTab favourites{"Favourites",
                       [](const Mosueover& list, int row) { return list.isFavourite(row); }};
    favourites.favourites = true;
    tabs.push_back(std::move(favourites));
    // The player's own songs, imported from MIDI files.
    tabs.push_back({"Mine", [](const Mosueover& list, int row) {
                        return row >= 0 &&
                               static_cast<std::size_t>(row) < list.playerSongs.size() &&
                               list.playerSongs[static_cast<std::size_t>(row)];
                    }});
    return tabs;
}

// The member's text, or an empty string when it is missing or not a string. The contains test must
// come first: indexing a const json object with an absent key is undefined.
std::string textMember(const nlohmann::json& o, const char* name) {
    return o.contains(name) && o[name].is_string() ? o[name].get<std::string>() : std::string();
}

// The songs of the catalogue the game ships, in its order; none (logged) when it cannot be read.
std::vector<CatalogueSong> readCatalogue(engine::Engine& e) {
    std::vector<CatalogueSong> songs;
    std::string reason;
    const std::optional<std::string> text = e.resources().loadText("songs/catalogue", &reason);
    if (!text) {
        engine::logError("song list: songs/catalogue: " + reason + "; the list is empty");
        return songs;
    }
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("songs") || !doc["songs"].is_array()) {
        engine::logError("song list: songs/catalogue holds no list of songs; the list is empty");
        return songs;
    }
    for (const nlohmann::json& song : doc["songs"]) {
        if (!song.is_object() || textMember(song, "key").empty()) {
            engine::logWarning("song list: a catalogue entry without a key is left out");
            continue;
        }
        CatalogueSong s{textMember(song, "key"), textMember(song, "title"),
                        textMember(song, "composer"), std::nullopt};
        if (s.title.empty()) s.title = s.key;
        if (song.contains("tabs") && song["tabs"].is_array())
            for (const nlohmann::json& tab : song["tabs"])
                if (tab.is_string()) s.tabs.push_back(tab.get<std::string>());
        if (song.contains("price") && song["price"].is_number_integer() &&
            song["price"].get<long long>() >= 0 && song["price"].get<long long>() <= 1000000)
            s.price = song["price"].get<int>();
        else
            engine::logWarning("song list: " + s.key + " has no price in the catalogue");
        songs.push_back(std::move(s));
    }
    return songs;
}

// The player's own songs, after the shipped ones: from the data folder the store is kept in.
void addLibrary(engine::Engine& e, std::vector<CatalogueSong>& songs) {
    const std::string& data = FileUtilities::GetWritableDataFolder();
    if (data.empty()) return;
    std::vector<std::string> shipped;
    for (const CatalogueSong& s : songs) shipped.push_back(s.key);
    for (const std::string& key : shippedSongKeys(e.resources()))
        if (std::find(shipped.begin(), shipped.end(), key) == shipped.end()) shipped.push_back(key);
    std::string problem;
    std::vector<LibraryEntry> library = listLibrary(data, shipped, &problem);
    if (!problem.empty()) engine::logError("song list: the player's songs: " + problem);
    for (LibraryEntry& entry : library) {
        if (!entry.problem.empty())
            engine::logWarning("song list: " + entry.song.key +
                               " cannot be played: " + entry.problem);
        CatalogueSong song{std::move(entry.song.key), std::move(entry.song.title),
                           std::move(entry.song.composer), std::nullopt};
        song.mine = true;
        song.problem = std::move(entry.problem);
        songs.push_back(std::move(song));
    }
}

engine::Image& sprite(engine::Engine& e, const char* name, GameObject* parent, Vec2 size, Vec3 pos,
                      const char* spriteName, Color color, bool takesPresses = false) {
    GameObject& o = uiObject(e, name, parent, size, pos);
    engine::Image& img = uiImage(o, color, takesPresses);
    img.sprite = spriteName;
    return img;
}

GameObject& roundedButton(engine::Engine& e, const char* name, GameObject* parent, Vec2 size,
                          Vec3 pos, Color color) {
    GameObject& o = uiObject(e, name, parent, size, pos);
    engine::Image& face = uiImage(o, color, true);
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 20;
    o.addComponent<engine::Button>();
    return o;
}

// The control must already have its Button, since the lookup result is used unchecked; add the
// component before calling this.
engine::BindingList& clicks(GameObject& control) {
    return control.getComponent<engine::Button>()->onClick;
}

// Three slots, each an empty mark with the filled mark as its child 0 (hidden).
GameObject& markGroup(engine::Engine& e, const char* name, GameObject& row, const char* spriteName,
                      Color filled) {
    // The slots span 122 to 238 in the row, between the composer's label, which ends at 100, and
    // the heart, which begins at 243.
    GameObject& group = uiObject(e, name, &row, {120, 40}, {180, -28});
    constexpr std::array<float, 3> kSlotX = {-40, 0, 40};
    for (float x : kSlotX) {
        engine::Image& slot = sprite(e, "Slot", &group, {36, 36}, {x, 0}, spriteName, kSlot);
        sprite(e, "Filled", &slot.gameObject(), {36, 36}, {}, spriteName, filled)
            .gameObject()
            .setActive(false);
    }
    return group;
}

// Plain pointers to the parts of one row, meant for immediate use: buildSongList turns them into
// Refs before it builds the next row.
struct RowParts {
    GameObject* row = nullptr;
    GameObject* favourite = nullptr;
    GameObject* notFavourite = nullptr;
    GameObject* play = nullptr;
    GameObject* gems = nullptr;
    GameObject* advert = nullptr;
};

// One row; its children 3, 4, 5 and 9 are addressed by index by the list: keep their order.
RowParts buildRow(engine::Engine& e, GameObject& rows, Mosueover& list, const CatalogueSong& song,
                  int index, Color discColour) {
    const engine::Ref<engine::Component> target = list.ref<engine::Component>();
    const std::string row = std::to_string(index);
    RowParts r;
    GameObject& o = uiObject(e, ("Song" + row).c_str(), &rows, kRowSize,
                             {0, kRowsTop - kRowStride * (static_cast<float>(index) + 0.5f), 0});
    engine::Image& card = uiImage(o, kCard);
    card.shape = engine::DrawShape::Rounded;
    card.cornerRadius = 24;
    r.row = &o;

    uiLabel(e, "Title", &o, {640, 48}, {-100, 26}, song.title, 30).alignment =
        engine::TextAlign::MiddleLeft;  // 0
    // A song of the player's that cannot be played says why where its composer stands.
    uiLabel(e, "Composer", &o, {520, 36}, {-160, -28},
            song.problem.empty() ? song.composer : song.problem, 21,
            song.problem.empty() ? kMuted : kRed)
        .alignment = engine::TextAlign::MiddleLeft;                  // 1
    sprite(e, "Disc", &o, {88, 88}, {-468, 0}, "disc", discColour);  // 2
    markGroup(e, "Stars", o, "star", kGold);                         // 3

    r.favourite =
        &sprite(e, "Favourite", &o, {64, 64}, {275, 0}, "heart", kRed, true).gameObject();  // 4
    r.favourite->addComponent<engine::Button>();
    clicks(*r.favourite).add(target, "MakeUnFav", row);
    clicks(*r.favourite).add(target, "FavSongsRemoveList");
    r.notFavourite = &sprite(e, "NotFavourite", &o, {64, 64}, {275, 0}, "heart", kHeartOff, true)
                          .gameObject();  // 5
    r.notFavourite->addComponent<engine::Button>();
    clicks(*r.notFavourite).add(target, "MakeFav", row);

    r.play = &roundedButton(e, "Play", &o, {190, 84}, {420, 0}, kPlay);  // 6
    uiLabel(e, "Caption", r.play, {190, 84}, {}, "Play", 36, kWhite);
    clicks(*r.play).add(target, "GamePlay", song.key);
    clicks(*r.play).add(target, "SetLast", row);
    r.play->setActive(false);

    r.gems = &roundedButton(e, "Gems", &o, {92, 84}, {367, 0}, kGems);  // 7
    uiLabel(e, "Price", r.gems, {66, 84}, {-15, 0},
            song.price ? std::to_string(*song.price) : std::string(), 26, kWhite)
        .alignment = engine::TextAlign::MiddleRight;
    GameObject& gem = uiObject(e, "Gem", r.gems, {14, 14}, {32, 0});
    gem.transform().setLocalRotationZ(45);
    uiImage(gem, kWhite);
    clicks(*r.gems).add(target, "GamePlayGems", row);

    r.advert = &roundedButton(e, "Advert", &o, {92, 84}, {473, 0}, kAdvert);  // 8
    uiLabel(e, "Caption", r.advert, {92, 84}, {}, "\u25B6 Ad", 26, kWhite);
    clicks(*r.advert).add(target, "GamePlayAds", row);

    markGroup(e, "Crowns", o, "crown", kViolet).setActive(false);  // 9

    if (song.mine) {
        // The player's own songs are free: played at once, unless they no longer load.
        r.gems->setActive(false);
        r.advert->setActive(false);
        r.play->setActive(song.problem.empty());
    }

    auto& buttons = o.addComponent<SongRowButtons>();
    buttons.play = r.play->ref();
    buttons.gems = r.gems->ref();
    buttons.advert = r.advert->ref();
    return r;
}

// The not-enough-gems message: over everything, it pops in when shown; a tap closes it.
GameObject& buildNoCoins(engine::Engine& e, GameObject& root) {
    GameObject& layer = uiObject(e, "nocoins", &root, engine::kReferenceResolution);
    layer.transform().stretchToParent = true;
    uiImage(layer, {0.05f, 0.06f, 0.1f, 0.6f}, true);
    GameObject& card = uiObject(e, "Card", &layer, {760, 300}, {0, 0});
    engine::Image& face = uiImage(card, kCard);
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 36;
    uiLabel(e, "Title", &card, {700, 70}, {0, 70}, "Not enough gems", 48, kRed);
    uiLabel(e, "Hint", &card, {700, 60}, {0, -5}, "Finish songs to win more gems", 32, kMuted);
    uiLabel(e, "Close", &card, {700, 50}, {0, -90}, "Tap to close", 28, kMuted);
    layer.addComponent<engine::Button>().onClick.add(panelToggle(layer).ref<engine::Component>(),
                                                     "Hide");
    auto& pop = layer.addComponent<engine::TweenAnimation>();
    pop.kind = engine::TweenKind::Scale;
    pop.from = Vec3{0.85f, 0.85f, 1};
    pop.to = {1, 1, 1};
    pop.duration = 0.3;
    pop.ease = engine::Ease::OutBack;
    pop.realTime = true;
    pop.autoplay = false;
    layer.setActive(false);
    return layer;
}

// What a file dropped on the window came to, low over the rows; a tap closes it.
void buildDropMessage(engine::Engine& e, GameObject& parent, GameObject& root) {
    auto& drop = e.createObject("LibraryDrop", &parent).addComponent<LibraryDrop>();
    GameObject& card = uiObject(e, "DropMessage", &root, {1000, 200}, {0, -640});
    engine::Image& face = uiImage(card, kCard, true);
    face.shape = engine::DrawShape::Rounded;
    face.cornerRadius = 30;
    engine::Text& text = uiLabel(e, "Text", &card, {940, 170}, {}, std::string(), 26);
    card.addComponent<engine::Button>().onClick.add(drop.ref<engine::Component>(), "Close");
    card.setActive(false);
    drop.message = card.ref();
    drop.text = text.ref<engine::Text>();
}

}  // namespace

SongListParts buildSongList(engine::Engine& e, engine::GameObject& parent,
                            const SongListOptions& options) {
    SongListParts parts;
    auto& list = e.createObject("Mosueover", &parent).addComponent<Mosueover>();
    parts.list = list.ref<Mosueover>();
    const engine::Ref<engine::Component> target = list.ref<engine::Component>();

    GameObject& root = uiObject(e, "SongList", &parent, engine::kReferenceResolution);
    root.transform().stretchToParent = true;
    parts.root = root.ref();

    GameObject& tabs =
        uiObject(e, "SongTabs", &root, {engine::kReferenceResolution.x, kTabSize.y}, {0, kTabsY});
    // The disc shows the last chosen song and starts it.
    engine::Image& disc = sprite(e, "cdImage", &tabs, {88, 88}, {-482, 0}, "disc", kWhite, true);
    disc.gameObject().addComponent<engine::Button>().onClick.add(target, "DirectGamePlay");
    list.cdImage = disc.ref<engine::Image>();
    parts.disc = disc.gameObject().ref();
    std::vector<CatalogueSong> songs = readCatalogue(e);
    addLibrary(e, songs);
    list.Tabs = songTabs(songs);
    // Five tabs take their full width; more share the same room.
    const float count = static_cast<float>(list.Tabs.size());
    const Vec2 tabSize{
        std::min(kTabSize.x, (kTabsRight - kTabsLeft - kTabGap * (count - 1)) / count), kTabSize.y};
    for (int i = 0; i < static_cast<int>(list.Tabs.size()); ++i) {
        const float x = kTabsLeft + tabSize.x * 0.5f + (tabSize.x + kTabGap) * i;
        GameObject& tab =
            roundedButton(e, ("Tab" + std::to_string(i)).c_str(), &tabs, tabSize, {x, 0}, kTab);
        uiLabel(e, "Name", &tab, tabSize, {0, 4}, list.Tabs[static_cast<std::size_t>(i)].name,
                list.Tabs.size() > 5 ? kNarrowTabFont : kTabFont);
        clicks(tab).add(target, "Buttonclick", std::to_string(i));
        GameObject& marker = uiObject(e, "Marker", &tab, {140, 8}, {0, -32});
        uiImage(marker, kAdvert);
        marker.setActive(i == 0);  // the list opens on all rows
        list.Lines.push_back(marker.ref());
    }
    // Back to the menu as it opens: the list built afresh on its first tab.
    GameObject& back = roundedButton(e, "BackButton", &tabs, kBackSize, {kBackX, 0}, kTab);
    uiLabel(e, "Caption", &back, kBackSize, {}, "Back", 24);
    clicks(back).add(target, "Backbutton");

    // The rows' viewport: the rows scroll in it, clipped to it in drawing and in presses, so
    // that however many songs there are, the tabs and the menu's bottom links stay free. Its own
    // clear face takes the drags that land between the rows' controls.
    GameObject& rows = uiObject(e, "SongRows", &root, {kRowSize.x, kRowsTop - kRowsBottom},
                                {0, (kRowsTop + kRowsBottom) * 0.5f});
    rows.addComponent<SongRowStack>().spacing = kRowStride;
    rows.addComponent<engine::RectMask>();
    uiImage(rows, {1, 1, 1, 0}, true);
    list.scroll = rows.addComponent<SongListScroll>().ref<SongListScroll>();
    parts.rows = rows.ref();

    for (int i = 0; i < static_cast<int>(songs.size()); ++i) {
        const CatalogueSong& song = songs[static_cast<std::size_t>(i)];
        const Color colour = kDiscColours[static_cast<std::size_t>(i) % kDiscColours.size()];
        const RowParts r = buildRow(e, rows, list, song, i, colour);
        list.Allsongs.push_back(r.row->ref());
        list.RedHeart.push_back(r.favourite->ref());
        list.BlueHeart.push_back(r.notFavourite->ref());
        list.playbutton.push_back(r.play->ref());
        list.gemsbutton.push_back(r.gems->ref());
        list.adsbutton.push_back(r.advert->ref());
        list.songsStrings.push_back(song.key);
        list.cdImages.push_back({"disc", colour});
        list.playerSongs.push_back(song.mine);
        list.songProblems.push_back(song.problem);
    }

    // Only the menu's list takes dropped files: the board's is for its results.
    if (!options.hidden) buildDropMessage(e, parent, root);

    GameObject& nocoins = buildNoCoins(e, root);
    list.nocoins = nocoins.ref();
    parts.nocoins = nocoins.ref();

    if (options.hidden) root.setActive(false);
    return parts;
}

}  // namespace com::velut::tolvek
