#pragma once
// The song list: rows with stars or crowns, favourite hearts, play or unlock buttons, filter tabs;
// it starts a song unless no life is left. One in the menu scene, one in the gameplay scene (the
// results' suggestions start their songs through it).
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace com::velut::tolvek {

// A picture the game draws: a sprite name the renderer knows and the colour it is drawn in.
struct SpritePicture {
    std::string sprite;
    engine::Color color = engine::Color::white();
};

class Mosueover;
class SongListScroll;

// A filter tab of the list: its name and the rows it shows. The favourites tab also lets a row
// leave the list when its heart is taken back.
struct SongTab {
    std::string name;
    std::function<bool(const Mosueover& list, int row)> shows;
    bool favourites = false;
};

class Mosueover : public engine::Component {
  public:
    static inline engine::Ref<Mosueover> instance;

    std::vector<SongTab> Tabs;                               // left to right
    std::vector<engine::Ref<engine::GameObject>> Lines;      // tab markers, one per tab
    std::vector<engine::Ref<engine::GameObject>> RedHeart;   // per row: shown while a favourite
    std::vector<engine::Ref<engine::GameObject>> BlueHeart;  // per row: shown while not
    int Fav = 0;
    int UnFav = 0;
    std::vector<engine::Ref<engine::GameObject>> Allsongs;    // the rows, in row order
    std::vector<engine::Ref<engine::GameObject>> playbutton;  // per row
    std::vector<engine::Ref<engine::GameObject>> adsbutton;   // per row
    std::vector<engine::Ref<engine::GameObject>> gemsbutton;  // per row; child 0: price label
    engine::Ref<engine::GameObject> nocoins;
    int indexsaver = 0;
    engine::Ref<engine::Image> cdImage;
    std::vector<SpritePicture> cdImages;    // per row: its disc
    std::vector<std::string> songsStrings;  // per row: its song key
    std::vector<bool> playerSongs;          // per row: one of the player's own (tab 5, "Mine")
    std::vector<std::string> songProblems;  // per row: why it cannot be played (empty: it can)
    bool fav = false;
    engine::Ref<SongListScroll> scroll;  // scrolls the rows' viewport

    void start() override;

    // The song key of a row; none (logged) for a row the list does not have.
    const std::string* songKeyOf(int row) const;
    // The row's song is a favourite, as stored.
    bool isFavourite(int row) const;

    void Buttonclick(int bno);
    void Backbutton();
    void MakeFav(int i);
    void MakeUnFav(int bno);
    void FavSongsRemoveList();
    void GamePlay(const std::string& i);
    void SetLast(int i);
    void GamePlayAds(int iforreindex);
    void Rewardsong();
    void GamePlayGems(int index);
    void DirectGamePlay();

    ENGINE_OPERATIONS(Mosueover, engine::Component, {"Buttonclick", &Mosueover::Buttonclick},
                      {"Backbutton", &Mosueover::Backbutton}, {"MakeFav", &Mosueover::MakeFav},
                      {"MakeUnFav", &Mosueover::MakeUnFav},
                      {"FavSongsRemoveList", &Mosueover::FavSongsRemoveList},
                      {"GamePlay", &Mosueover::GamePlay}, {"SetLast", &Mosueover::SetLast},
                      {"GamePlayAds", &Mosueover::GamePlayAds},
                      {"Rewardsong", &Mosueover::Rewardsong},
                      {"GamePlayGems", &Mosueover::GamePlayGems},
                      {"DirectGamePlay", &Mosueover::DirectGamePlay})

  private:
    // Shows every row, with the heart of its stored favourite state.
    void showFavouriteMarkers();
    void showUnlocked(int row, bool hideAdvert);
    // The row of the stored last song; the first row when it is not a song of the list.
    int lastSelectedRow() const;
    // Loads the gameplay scene while a life is left, else opens this scene's no-more-lives panel
    // (and returns false).
    bool startOrRefuse();
    void showNoCoins();
};

}  // namespace com::velut::tolvek
