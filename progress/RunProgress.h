#pragma once
// The run's progress: the score's punches and the score, the song's progress bar and the crown
// bars, the star celebrations, the endless stages and their announcements, the final celebration,
// the head-up totals and the run's results. It owns the run's stage (RunEvents carries it for the
// others to read) and listens to the board's run signals. On the board's canvas, beside the tile
// field controller (field/TolvekGameUIController), which keeps the board.
#include <cstdint>
#include <vector>

#include "common/StoreBatch.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "gameplay/RunEvents.h"

namespace com::velut::tolvek {

class TolvekGameUIController;

class RunProgress : public engine::Component {
  public:
    engine::Ref<RunEvents> events;
    engine::Ref<TolvekGameUIController> board;  // its line root, last-tile marker and tile panel

    engine::Ref<engine::GameObject> scoretext;
    std::vector<engine::Ref<engine::GameObject>> animsArray;
    int animScore = 0;
    engine::Ref<engine::GameObject> gameOver;
    engine::Ref<engine::GameObject> gameoverpan;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Image> hatsfiller1;
    engine::Ref<engine::Image> hatsfiller2;
    engine::Ref<engine::Image> hatsfiller3;
    engine::Ref<engine::GameObject> barobject;
    // Celebrations that play once: at the first and second star, and after a set's last tile.
    bool firsteffect = true;
    bool secondeffect = true;
    bool thirdeffect = false;
    engine::Ref<engine::GameObject> startbutton;
    engine::Ref<engine::GameObject> unblieveabletext;
    engine::Ref<engine::GameObject> unblieveabletext2;
    engine::Ref<engine::GameObject> unblieveabletext3;
    engine::Ref<engine::GameObject> pg;
    engine::Ref<engine::GameObject> hats1;
    engine::Ref<engine::GameObject> hats2;
    engine::Ref<engine::GameObject> hats3;
    engine::Ref<engine::GameObject> particlesystem;
    engine::Ref<engine::GameObject> starsParentGo;
    engine::Ref<engine::GameObject> hatsParentGo;
    engine::Ref<engine::GameObject> Star1;
    engine::Ref<engine::GameObject> Star2;
    engine::Ref<engine::GameObject> Star3;
    int starfortest = 0;
    int hatfortest = 0;
    engine::Ref<engine::Text> Score;
    engine::Ref<engine::Text> totalStars;
    engine::Ref<engine::Text> totalHats;
    engine::Ref<engine::Text> totalDiamonds;
    engine::Ref<engine::Text> lives;
    engine::Ref<engine::GameObject> hat1;
    engine::Ref<engine::GameObject> hat2;
    engine::Ref<engine::GameObject> hat3;
    engine::Ref<engine::GameObject> hooray;
    // The runs scored in this scene (at most one) and what the last one earned.
    int runsScored = 0;
    int lastRunStars = 0;
    int lastRunCrowns = 0;

    // Subscribes to the run's signals; the builder calls it once the references are set.
    void listenTo(RunEvents& runEvents);

    RunStage stage() const;
    // The only way the stage changes; tells the stage's listeners.
    void setStage(RunStage stage);
    // Whether the song's last tile has been played (announcing the stages sets it).
    void setSongCompleted(bool completed);

    void update() override;
    void Scorepuncher();
    void PlaySpritesAnim();
    void texttoshoe();
    void texttoshowforhat2();
    void texttoshowforhat3();
    void endlessregardingtext();
    void regardingtextforhat2();
    void regardingtextforhat3();
    void endless();
    void endless2();
    void endless3();
    void Vanishendlesstext();
    void Vanishendlesstext2();
    void Vanishendlesstext3();
    void Hooray();
    void GameComplete();
    void staractiavtion();

    ENGINE_OPERATIONS(RunProgress, engine::Component, {"Scorepuncher", &RunProgress::Scorepuncher},
                      {"PlaySpritesAnim", &RunProgress::PlaySpritesAnim},
                      {"texttoshoe", &RunProgress::texttoshoe},
                      {"texttoshowforhat2", &RunProgress::texttoshowforhat2},
                      {"texttoshowforhat3", &RunProgress::texttoshowforhat3},
                      {"endlessregardingtext", &RunProgress::endlessregardingtext},
                      {"regardingtextforhat2", &RunProgress::regardingtextforhat2},
                      {"regardingtextforhat3", &RunProgress::regardingtextforhat3},
                      {"endless", &RunProgress::endless}, {"endless2", &RunProgress::endless2},
                      {"endless3", &RunProgress::endless3},
                      {"Vanishendlesstext", &RunProgress::Vanishendlesstext},
                      {"Vanishendlesstext2", &RunProgress::Vanishendlesstext2},
                      {"Vanishendlesstext3", &RunProgress::Vanishendlesstext3},
                      {"Hooray", &RunProgress::Hooray},
                      {"GameComplete", &RunProgress::GameComplete},
                      {"staractiavtion", &RunProgress::staractiavtion})

  private:
    void startStage(RunStage stage);
    void announceStage(const char* textOperation);

    void onTilePressed(const TilePress& press);
    void onLastTilePlayed(const LastTilePlayed& last);
    // The run's end: the results shown, and what it earned added to the batch.
    void completeRun(StoreBatch& results);
    void scoreRun(StoreBatch& results);
    // The final stage's last tile: the celebration, then, in real time, the run's end.
    engine::Routine finalCelebration(bool longTile);
};

}  // namespace com::velut::tolvek
