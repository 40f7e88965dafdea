#pragma once
// The song list: rows with stars or crowns, favourite hearts, play or unlock buttons, filter tabs;
// it starts a song unless no life is left. One in the menu scene, one in the gameplay scene (the
// results' suggestions start their songs through it).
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

class Mosueover : public engine::Component {
  public:
    static inline engine::Ref<Mosueover> instance;

    std::vector<engine::Ref<engine::GameObject>> Lines;      // tab markers, tabs 0-5
    std::vector<engine::Ref<engine::GameObject>> RedHeart;   // per row: shown while a favourite
    std::vector<engine::Ref<engine::GameObject>> BlueHeart;  // per row: shown while not
    int Fav = 0;
    int UnFav = 0;
    std::vector<engine::Ref<engine::GameObject>> Allsongs;    // the rows, in row order
    std::vector<engine::Ref<engine::GameObject>> playbutton;  // per row 0-9
    std::vector<engine::Ref<engine::GameObject>> adsbutton;   // per row 0-9
    std::vector<engine::Ref<engine::GameObject>> gemsbutton;  // per row 0-9; child 0: price label
    engine::Ref<engine::GameObject> nocoins;
    int indexsaver = 0;
    engine::Ref<engine::Image> cdImage;
    std::vector<SpritePicture> cdImages;    // per row: its disc
    std::vector<std::string> songsStrings;  // per row: its song key
    std::vector<bool> playerSongs;          // per row: one of the player's own (tab 5, "Mine")
    std::vector<std::string> songProblems;  // per row: why it cannot be played (empty: it can)
    bool fav = false;

    void start() override;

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
    // The stored "LastSelected"; the first row when it is not a row of the list.
    int lastSelectedRow() const;
    // Loads the gameplay scene while a life is left, else opens this scene's no-more-lives panel
    // (and returns false).
    bool startOrRefuse();
    void showNoCoins();
};

}  // namespace com::velut::tolvek
