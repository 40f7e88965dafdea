/*
 * Draws the song list from the stored marks and carries out what its buttons ask: filter by tab,
 * mark favourites, unlock by advert or gems, start a song. The arrays are tied by row index, while
 * marks and choices are stored by song key, so songsStrings is the bridge between a row and the
 * store. start() moves old marks over before it reads them. Two actions pass their row through a
 * member: MakeUnFav() to FavSongsRemoveList() by UnFav, GamePlayAds() to Rewardsong() by
 * indexsaver. A song starts by storing its key under Levels, then passing the check for lives in
 * startOrRefuse().
 */
#include "meta/Mosueover.h"

#include <cstddef>
#include <string_view>

#include "ads/AdsManager.h"
#include "common/NoLifePanel.h"
#include "common/SceneIndex.h"
#include "common/SongMarks.h"
#include "common/StoredKeys.h"
#include "common/Wallet.h"
#include "engine/log.h"
#include "engine/tween_animation.h"
#include "engine/ui_events.h"
#include "meta/AUDIOMANAGERsORVIK.h"
#include "meta/MainGameController.h"
#include "meta/SongListScroll.h"

namespace com::velut::tolvek {

namespace {

// Children of a row, by index.
constexpr int kStarGroup = 3;
// showFavouriteMarkers() turns on one of these two children and turns the other off.
constexpr int kFavouriteMarker = 4;
constexpr int kNotFavouriteMarker = 5;
constexpr int kCrownGroup = 9;

// The entry at `index` of an array the scene gave, or null (logged) when the array has none there.
template <class T>
const T* entryAt(const std::vector<T>& array, int index, std::string_view arrayName) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= array.size()) {
        engine::logWarning("song list: " + std::string(arrayName) + " has no entry " +
                           std::to_string(index));
        return nullptr;
    }
    // This points into the caller's vector, so it holds only until that vector grows or is
    // replaced.
    return &array[static_cast<std::size_t>(index)];
}

// Null has two causes: the array has no such entry, which is logged, or the entry refers to no
// object, which is not logged here.
engine::GameObject* objectAt(const std::vector<engine::Ref<engine::GameObject>>& array, int index,
                             std::string_view arrayName) {
    const engine::Ref<engine::GameObject>* entry = entryAt(array, index, arrayName);
    return entry ? entry->get() : nullptr;
}

// Null is ignored, so a failed lookup can be passed straight in.
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// A null parent passes through without a log line, so a nested lookup reports a missing child once
// and not again at each level.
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
    // With count 2, slots 0 and 1 get their mark and slot 2 stays as it was. Nothing is hidden
    // here, and callers keep count within 1 to 3.
    for (int slot = 0; slot < count; ++slot) show(childOf(childOf(group, slot), 0), true);
}

// A price label holds the price as decimal digits; spaces around them are allowed.
bool parsePrice(std::string_view label, int& price) {
    const std::size_t first = label.find_first_not_of(" \t");
    // A blank label ends here, so the search for the last character below is sure to find one.
    if (first == std::string_view::npos) return false;
    // For " 250 " first is 1 and the last digit is at 3, so the length is 3 + 1 - 1 = 3 and "250"
    // remains.
    label = label.substr(first, label.find_last_not_of(" \t") + 1 - first);
    // A sign is refused too: "-5" must not become a price that every balance covers.
    if (label.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return engine::parseIntArgument(label, price);
}

}  // namespace

void Mosueover::start() {
    instance = ref<Mosueover>();
    fav = false;
    auto& store = engine().store();
    // Before any mark is read: an older game's marks, kept by row, are read by song key.
    migrateRowMarks(store);

    showFavouriteMarkers();

    // The loop runs over the song keys, so a song without a row is logged and skipped.
    for (int i = 0; i < static_cast<int>(songsStrings.size()); ++i) {
        engine::GameObject* row = objectAt(Allsongs, i, "Allsongs");
        if (!row) continue;
        const std::string& key = songsStrings[static_cast<std::size_t>(i)];
        const int stars = readInt(store, StoredKeys::Stars, key);
        if (stars >= 1 && stars <= 3) showFilled(childOf(row, kStarGroup), stars);
        const int crowns = readInt(store, StoredKeys::Hats, key);
        // Crowns take the place of stars. With 3 stars and 2 crowns stored, the star group is
        // filled, then hidden, and the crown group shows two marks.
        if (crowns >= 1 && crowns <= 3) {
            show(childOf(row, kStarGroup), false);
            engine::GameObject* group = childOf(row, kCrownGroup);
            show(group, true);
            showFilled(group, crowns);
        }
    }

    // The first song is unlocked before the loop asks the wallet about each key, so its row gets a
    // play button as well.
    Wallet wallet(store);
    if (!songsStrings.empty()) wallet.unlockSong(songsStrings.front());  // always unlocked
    for (int j = 0; j < static_cast<int>(songsStrings.size()); ++j)
        if (wallet.unlocked(songsStrings[static_cast<std::size_t>(j)])) showUnlocked(j, true);

    if (engine().activeSceneIndex() == scenes::kMenuScene) {
        const int last = lastSelectedRow();
        const SpritePicture* disc = entryAt(cdImages, last, "cdImages");
        if (engine::Image* image = cdImage.get(); image && disc) {
            image->sprite = disc->sprite;
            image->color = disc->color;
        }
        // The list opens on all rows, the last chosen song in view.
        if (SongListScroll* s = scroll.get()) s->reveal(last, true);
    }
}

const std::string* Mosueover::songKeyOf(int row) const {
    return entryAt(songsStrings, row, "songsStrings");
}

bool Mosueover::isFavourite(int row) const {
    // The range is tested here and not by songKeyOf(), so a row without a key is quietly no
    // favourite instead of a warning on each redraw.
    if (row < 0 || static_cast<std::size_t>(row) >= songsStrings.size()) return false;
    return readInt(engine().store(), StoredKeys::Favourite,
                   songsStrings[static_cast<std::size_t>(row)]) == 1;
}

void Mosueover::showFavouriteMarkers() {
    for (int i = 0; i < static_cast<int>(Allsongs.size()); ++i) {
        engine::GameObject* row = Allsongs[static_cast<std::size_t>(i)].get();
        if (!row) continue;
        const bool favourite = isFavourite(i);
        // Rows hidden by an earlier tab come back here; Buttonclick() hides them again before it
        // picks its own.
        row->setActive(true);
        show(childOf(row, kFavouriteMarker), favourite);
        show(childOf(row, kNotFavouriteMarker), !favourite);
    }
}

// Each button is looked up by itself, so one missing from its array is logged and the others still
// change.
void Mosueover::showUnlocked(int row, bool hideAdvert) {
    show(objectAt(gemsbutton, row, "gemsbutton"), false);
    if (hideAdvert) show(objectAt(adsbutton, row, "adsbutton"), false);
    show(objectAt(playbutton, row, "playbutton"), true);
}

// The song is stored by key, so it is found again after the rows change order. The result is 0
// even for an empty list, so callers must look the row up with a range check.
int Mosueover::lastSelectedRow() const {
    const std::string last = readText(engine().store(), StoredKeys::LastSong);
    if (last.empty()) return 0;  // none chosen yet
    for (int i = 0; i < static_cast<int>(songsStrings.size()); ++i)
        if (songsStrings[static_cast<std::size_t>(i)] == last) return i;
    engine::logInfo("song list: the last selected song " + engine::escapeControls(last) +
                    " is not in the list; the first song stands for it");
    return 0;
}

// Everything is hidden before the tab is looked up, so an unknown tab leaves no row, no marker and
// fav false.
void Mosueover::Buttonclick(int bno) {
    fav = false;
    showFavouriteMarkers();
    for (const auto& marker : Lines) show(marker.get(), false);
    for (const auto& row : Allsongs) show(row.get(), false);
    const SongTab* tab = entryAt(Tabs, bno, "Tabs");
    if (!tab) return;
    // FavSongsRemoveList() reads this to decide whether the row leaves the screen.
    fav = tab->favourites;
    show(objectAt(Lines, bno, "Lines"), true);
    // A tab without a filter function shows no rows; calling an empty one would throw.
    for (int i = 0; i < static_cast<int>(Allsongs.size()); ++i)
        if (tab->shows && tab->shows(*this, i))
            show(Allsongs[static_cast<std::size_t>(i)].get(), true);
    // Another tab shows other rows: it opens at its top.
    if (SongListScroll* s = scroll.get()) s->scrollTo(0);
}

void Mosueover::Backbutton() {
    engine().loadScene(scenes::kMenuScene);
}

void Mosueover::MakeFav(int i) {
    Fav = i;
    show(objectAt(RedHeart, i, "RedHeart"), true);
    show(objectAt(BlueHeart, i, "BlueHeart"), false);
    if (i < 0) return;  // no row to store
    if (const std::string* key = songKeyOf(i))
        writeInt(engine().store(), StoredKeys::Favourite, *key, 1);
}

// Only the hearts change here. The stored mark stays until FavSongsRemoveList() runs, so a tab
// change in between still finds the row a favourite.
void Mosueover::MakeUnFav(int bno) {
    UnFav = bno;
    show(objectAt(RedHeart, bno, "RedHeart"), false);
    show(objectAt(BlueHeart, bno, "BlueHeart"), true);
}

// Acts on the row last given to MakeUnFav(), which must come first, as UnFav starts at 0, a real
// row.
void Mosueover::FavSongsRemoveList() {
    if (UnFav < 0) {
        engine::logWarning("song list: no row " + std::to_string(UnFav) + " to un-favourite");
        return;
    }
    if (const std::string* key = songKeyOf(UnFav))
        writeInt(engine().store(), StoredKeys::Favourite, *key, 0);
    if (fav) show(objectAt(Allsongs, UnFav, "Allsongs"), false);
}

// The argument is a song key, not a row. It is stored first because startOrRefuse() may load the
// gameplay scene.
void Mosueover::GamePlay(const std::string& i) {
    writeText(engine().store(), StoredKeys::Levels, i);
    startOrRefuse();
    stopBackgroundMusic();  // whether the song starts or no life is left
}

void Mosueover::DirectGamePlay() {
    // In an empty list row 0 has no key, and nothing is started.
    const std::string* key = entryAt(songsStrings, lastSelectedRow(), "songsStrings");
    if (!key) return;
    writeText(engine().store(), StoredKeys::Levels, *key);
    startOrRefuse();
}

bool Mosueover::startOrRefuse() {
    // The life is only checked here, not taken.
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

// An unknown row leaves the earlier choice stored, for start() and DirectGamePlay() to find.
void Mosueover::SetLast(int i) {
    if (const std::string* key = songKeyOf(i))
        writeText(engine().store(), StoredKeys::LastSong, *key);
}

// The row is kept twice: in indexsaver for pay, which works on this list, and by value in ifGone,
// which must not touch this object and goes through instance.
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
    const std::string* key = songKeyOf(indexsaver);
    if (!key) return;
    // The unlock goes to the wallet before the buttons change, so the play button never stands for
    // a song still locked.
    Wallet(engine().store()).unlockSong(*key);
    showUnlocked(indexsaver, true);
}

void Mosueover::GamePlayGems(int index) {
    const engine::Text* label = nullptr;
    // The price is read from child 0 of the selected object, so this relies on the pressed gems
    // button being the current selection.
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
    // A balance equal to the price is enough: 50 gems buy a song at 50. This check precedes the
    // one for the row, so a poor player gets the message even for an unknown row.
    if (wallet.gems() < price) {
        showNoCoins();
        return;
    }
    const std::string* key = index < 0 ? nullptr : songKeyOf(index);
    if (!key) {
        engine::logWarning("song list: no row " + std::to_string(index) + " to buy");
        return;
    }
    // The unlock and its price in one transaction: a kill between them gave the song free.
    wallet.buySong(*key, price);
    showUnlocked(index, false);  // the advert button stays until the list is built again
}

void Mosueover::showNoCoins() {
    engine::GameObject* message = nocoins.get();
    if (!message) return;
    // The message is activated before its tween restarts; a message already on screen plays again
    // from the beginning.
    message->setActive(true);
    if (auto* tween = message->getComponent<engine::TweenAnimation>()) tween->restart();
}

}  // namespace com::velut::tolvek
