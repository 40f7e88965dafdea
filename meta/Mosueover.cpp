#include "meta/Mosueover.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "ads/AdsManager.h"
#include "common/NoLifePanel.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/log.h"
#include "engine/tween_animation.h"
#include "engine/ui_events.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/MainGameController.h"

namespace com::velut::tolvek {

namespace {

// Children of a row, by index.
constexpr int kStarGroup = 3;
constexpr int kFavouriteMarker = 4;
constexpr int kNotFavouriteMarker = 5;
constexpr int kCrownGroup = 9;

// Rows of the unlock arrays checked when the list is built.
constexpr int kUnlockRows = 10;

// The rows tabs 1 to 3 show.
constexpr std::array<std::array<int, 5>, 3> kTabRows = {{
    {1, 2, 3, 4, -1},
    {0, 2, 3, 7, -1},
    {2, 4, 5, 8, 9},
}};
constexpr int kFavouritesTab = 4;
constexpr int kMineTab = 5;

// The entry at `index` of an array the scene gave, or null (logged) when the array has none there.
template <class T>
const T* entryAt(const std::vector<T>& array, int index, std::string_view arrayName) {
    if (index < 0 || static_cast<std::size_t>(index) >= array.size()) {
        engine::logWarning("song list: " + std::string(arrayName) + " has no entry " +
                           std::to_string(index));
        return nullptr;
    }
    return &array[static_cast<std::size_t>(index)];
}

engine::GameObject* objectAt(const std::vector<engine::Ref<engine::GameObject>>& array, int index,
                             std::string_view arrayName) {
    const engine::Ref<engine::GameObject>* entry = entryAt(array, index, arrayName);
    return entry ? entry->get() : nullptr;
}

void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

engine::GameObject* childOf(engine::GameObject* parent, int index) {
    if (!parent) return nullptr;
    if (index < 0 || index >= parent->childCount()) {
        engine::logWarning("song list: " + parent->name() + " has no child " +
                           std::to_string(index));
        return nullptr;
    }
    return &parent->child(index);
}

// Shows the filled mark (child 0) of the first `count` of a group's three slots.
void showFilled(engine::GameObject* group, int count) {
    for (int slot = 0; slot < count; ++slot) show(childOf(childOf(group, slot), 0), true);
}

// A price label holds the price as decimal digits; spaces around them are allowed.
bool parsePrice(std::string_view label, int& price) {
    const std::size_t first = label.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    label = label.substr(first, label.find_last_not_of(" \t") + 1 - first);
    if (label.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return engine::parseIntArgument(label, price);
}

}  // namespace

void Mosueover::start() {
    instance = ref<Mosueover>();
    fav = false;
    auto& store = engine().store();

    showFavouriteMarkers();

    for (int i = 0; i < static_cast<int>(songsStrings.size()); ++i) {
        engine::GameObject* row = objectAt(Allsongs, i, "Allsongs");
        if (!row) continue;
        const std::string& key = songsStrings[static_cast<std::size_t>(i)];
        const int stars = readInt(store, StoredKeys::Stars, key);
        if (stars >= 1 && stars <= 3) showFilled(childOf(row, kStarGroup), stars);
        const int crowns = readInt(store, StoredKeys::Hats, key);
        if (crowns >= 1 && crowns <= 3) {
            show(childOf(row, kStarGroup), false);
            engine::GameObject* group = childOf(row, kCrownGroup);
            show(group, true);
            showFilled(group, crowns);
        }
    }

    Wallet wallet(store);
    wallet.unlockSong(0);  // the first song is always unlocked
    for (int j = 0; j < kUnlockRows; ++j)
        if (wallet.unlocked(j)) showUnlocked(j, true);

    if (engine().activeSceneIndex() == scenes::kMenuScene) {
        const SpritePicture* disc = entryAt(cdImages, lastSelectedRow(), "cdImages");
        if (engine::Image* image = cdImage.get(); image && disc) {
            image->sprite = disc->sprite;
            image->color = disc->color;
        }
    }
}

void Mosueover::showFavouriteMarkers() {
    const auto& store = engine().store();
    for (int i = 0; i < static_cast<int>(Allsongs.size()); ++i) {
        engine::GameObject* row = Allsongs[static_cast<std::size_t>(i)].get();
        if (!row) continue;
        const bool favourite = readInt(store, StoredKeys::FavSelected, i) == 1;
        row->setActive(true);
        show(childOf(row, kFavouriteMarker), favourite);
        show(childOf(row, kNotFavouriteMarker), !favourite);
    }
}

void Mosueover::showUnlocked(int row, bool hideAdvert) {
    show(objectAt(gemsbutton, row, "gemsbutton"), false);
    if (hideAdvert) show(objectAt(adsbutton, row, "adsbutton"), false);
    show(objectAt(playbutton, row, "playbutton"), true);
}

int Mosueover::lastSelectedRow() const {
    const int v = readInt(engine().store(), StoredKeys::LastSelected);
    if (v >= 0 && v < static_cast<int>(songsStrings.size())) return v;
    engine::logInfo("song list: the stored last selected row " + std::to_string(v) +
                    " is not in the list; the first song stands for it");
    return 0;
}

void Mosueover::Buttonclick(int bno) {
    fav = false;
    showFavouriteMarkers();
    for (const auto& marker : Lines) show(marker.get(), false);
    for (const auto& row : Allsongs) show(row.get(), false);

    if (bno == 0) {
        show(objectAt(Lines, 0, "Lines"), true);
        for (const auto& row : Allsongs) show(row.get(), true);
    } else if (bno >= 1 && bno <= 3) {
        show(objectAt(Lines, bno, "Lines"), true);
        for (int i : kTabRows[static_cast<std::size_t>(bno - 1)])
            if (i >= 0) show(objectAt(Allsongs, i, "Allsongs"), true);
    } else if (bno == kFavouritesTab) {
        fav = true;
        show(objectAt(Lines, kFavouritesTab, "Lines"), true);
        const auto& store = engine().store();
        for (int i = 0; i < static_cast<int>(Allsongs.size()); ++i) {
            engine::GameObject* row = Allsongs[static_cast<std::size_t>(i)].get();
            if (!row) continue;
            if (readInt(store, StoredKeys::FavSelected, i) == 1) {
                row->setActive(true);
                show(childOf(row, kFavouriteMarker), true);
                show(childOf(row, kNotFavouriteMarker), false);
            } else {
                row->setActive(false);
            }
        }
    } else if (bno == kMineTab) {
        show(objectAt(Lines, kMineTab, "Lines"), true);
        for (std::size_t i = 0; i < Allsongs.size() && i < playerSongs.size(); ++i)
            if (playerSongs[i]) show(Allsongs[i].get(), true);
    }
}

void Mosueover::Backbutton() {
    engine().loadScene(scenes::kMenuScene);
}

void Mosueover::MakeFav(int i) {
    Fav = i;
    show(objectAt(RedHeart, i, "RedHeart"), true);
    show(objectAt(BlueHeart, i, "BlueHeart"), false);
    if (i < 0) return;  // no row to store
    writeInt(engine().store(), StoredKeys::FavSelected, i, 1);
}

void Mosueover::MakeUnFav(int bno) {
    UnFav = bno;
    show(objectAt(RedHeart, bno, "RedHeart"), false);
    show(objectAt(BlueHeart, bno, "BlueHeart"), true);
}

void Mosueover::FavSongsRemoveList() {
    if (UnFav < 0) {
        engine::logWarning("song list: no row " + std::to_string(UnFav) + " to un-favourite");
        return;
    }
    writeInt(engine().store(), StoredKeys::FavSelected, UnFav, 0);
    if (fav) show(objectAt(Allsongs, UnFav, "Allsongs"), false);
}

void Mosueover::GamePlay(const std::string& i) {
    writeText(engine().store(), StoredKeys::Levels, i);
    startOrRefuse();
    stopBackgroundMusic();  // whether the song starts or no life is left
}

void Mosueover::DirectGamePlay() {
    const std::string* key = entryAt(songsStrings, lastSelectedRow(), "songsStrings");
    if (!key) return;
    writeText(engine().store(), StoredKeys::Levels, *key);
    startOrRefuse();
}

bool Mosueover::startOrRefuse() {
    if (Wallet(engine().store()).lifes() >= 1) {
        engine().loadScene(scenes::kGameplayScene);
        return true;
    }
    if (engine().activeSceneIndex() == scenes::kMenuScene) {
        if (MainGameController* menu = engine().findObjectOfType<MainGameController>())
            menu->NoMoreLife();
        else
            engine::logWarning("song list: no menu to show that no life is left");
    } else if (!noLifePanel().open()) {
        engine::logWarning("song list: no panels to show that no life is left");
    }
    return false;
}

void Mosueover::SetLast(int i) {
    writeInt(engine().store(), StoredKeys::LastSelected, i);
}

void Mosueover::GamePlayAds(int iforreindex) {
    indexsaver = iforreindex;
    RewardPayee payee;
    payee.owner = ref<engine::Component>();
    payee.pay = [this] { Rewardsong(); };
    // The list of the open scene unlocks the row the player chose (its index is this list's).
    payee.ifGone = [row = iforreindex] {
        Mosueover* list = Mosueover::instance.get();
        if (!list) return std::string("song list");
        list->indexsaver = row;
        list->Rewardsong();
        return std::string();
    };
    AdsManager::Instance()->ShowRewardedVideoForSongs(std::move(payee));
}

void Mosueover::Rewardsong() {
    if (indexsaver < 0) {
        engine::logWarning("song list: no row " + std::to_string(indexsaver) + " to unlock");
        return;
    }
    Wallet(engine().store()).unlockSong(indexsaver);
    showUnlocked(indexsaver, true);
}

void Mosueover::GamePlayGems(int index) {
    const engine::Text* label = nullptr;
    if (engine::GameObject* pressed = engine().events().currentSelected.get();
        pressed && pressed->childCount() > 0)
        label = pressed->child(0).getComponent<engine::Text>();
    int price = 0;
    if (!label || !parsePrice(label->text, price)) {
        engine::logWarning("song list: the pressed gems button shows no price; nothing is bought");
        showNoCoins();
        return;
    }
    Wallet wallet(engine().store());
    if (wallet.gems() < price) {
        showNoCoins();
        return;
    }
    if (index < 0) {
        engine::logWarning("song list: no row " + std::to_string(index) + " to buy");
        return;
    }
    // The unlock and its price in one transaction: a kill between them gave the song free.
    wallet.buySong(index, price);
    showUnlocked(index, false);  // the advert button stays until the list is built again
}

void Mosueover::showNoCoins() {
    engine::GameObject* message = nocoins.get();
    if (!message) return;
    message->setActive(true);
    if (auto* tween = message->getComponent<engine::TweenAnimation>()) tween->restart();
}

}  // namespace com::velut::tolvek
