/*
 * Turns the board's signals into score, bars, celebrations and stages, and scores the run when it
 * ends. listenTo has to run first: until then the stage reads as Song and stage changes are
 * dropped. The last tile of a set starts a chain of timed operations, run by name, that announces
 * the next stage and then starts it; after the final set a cheer and the game-over object follow
 * instead. Meanwhile update redraws the bars and totals from the board and the store. completeRun
 * and staractiavtion both go through scoreRun, which runsScored lets do its work only once.
 */
#include "progress/RunProgress.h"

#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/particle_system.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/tween_animation.h"
#include "fail/DeadLandTouchScript.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"
#include "progress/Counter.h"

namespace com::velut::tolvek {

namespace {

using engine::GameObject;

// PlaySpritesAnim draws from this many groups, whatever the size of animsArray.
constexpr int kCelebrationGroups = 4;
constexpr int kPressesPerCelebration = 5;
constexpr float kFirstStar = 0.3f;
constexpr float kSecondStar = 0.75f;
constexpr float kThirdStar = 0.98f;
// Compared in double precision: a bar at the float nearest 0.52 (0.51999998) earns no gift.
constexpr double kGiftHamperFill = 0.52;
constexpr float kTextDelay = 2.5f;     // from the last tap to the stage's announcement
constexpr float kStageDelay = 4.0f;    // from the announcement to the stage's start
constexpr float kTextLifetime = 3.5f;  // from the announcement to its hiding
constexpr int kLineRootChildrenKept = 2;

// An unset reference is skipped, so callers need not check which scene objects are wired.
void setShown(const engine::Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.get()) g->setActive(shown);
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

// An index outside the children gives null, which setShown and restartTween accept, so lookups can
// be chained without checks.
GameObject* childOf(GameObject* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return &parent->child(index);
}

void restartTween(GameObject* o) {
    if (!o) return;
    if (auto* tween = o->getComponent<engine::TweenAnimation>()) tween->restart();
}

// Shows the group, then each child in order, restarting its tween or else playing its particles.
void playGroup(GameObject* group) {
    if (!group) return;
    group->setActive(true);
    // The loop runs over a copy of the list, so a change to the group's children while they are
    // being activated cannot upset it.
    const std::vector<GameObject*> children = group->children();
    for (GameObject* child : children) {
        child->setActive(true);
        if (auto* tween = child->getComponent<engine::TweenAnimation>())
            tween->restart();
        else if (auto* particles = child->getComponent<engine::ParticleSystem>())
            particles->play();
    }
}

void showNumber(const engine::Ref<engine::Text>& label, int32_t value) {
    if (engine::Text* text = label.get()) text->text = std::to_string(value);
}

// The sum goes into the batch, not straight to the store; whoever owns the batch commits it.
void addInt(StoreBatch& batch, const IntKey& key, int32_t amount) {
    batch.writeInt(key, batch.readInt(key) + amount);
}

void showAnnouncement(RunProgress& c, const engine::Ref<GameObject>& text,
                      const char* stageOperation, const char* vanishOperation) {
    setShown(c.pg, false);
    if (GameObject* t = text.get()) {
        t->setActive(true);
        restartTween(t);
    }
    // Both delays count from now: the text goes at 3.5 s and the stage starts at 4 s, so the board
    // is free of the text for the last half second.
    c.invoke(stageOperation, kStageDelay);
    c.invoke(vanishOperation, kTextLifetime);
}

}  // namespace

// Starting an endless stage: the crown bars up, the board back at its origin and cleared but for
// the scene's first two children, and the song generated again.
void RunProgress::startStage(RunStage stage) {
    setShown(pg, false);
    setShown(hats1, true);
    setShown(hats2, true);
    setShown(hats3, true);
    // Listeners hear of the new stage here, while the old tiles are still on the board.
    setStage(stage);
    setShown(startbutton, false);
    TolvekGameUIController* c = board.get();
    if (GameObject* root = c ? c->lineRoot.get() : nullptr) {
        root->transform().setLocalPosition({0, 0, 0});
        // Putting the board back is a jump, not a movement: no tile may sweep across the end bar.
        engine().physics().resetSweeps(*root);
        // The children are copied first because destroying them may change the root's own list.
        // With 7 children, indices 2 to 6 go; with two or fewer, none do.
        const std::vector<GameObject*> children = root->children();
        for (std::size_t i = kLineRootChildrenKept; i < children.size(); ++i)
            engine().destroy(*children[i]);
    }
    // This comes after the clearing: anything it puts under the line root earlier would be in the
    // list destroyed above.
    if (TolvekGamePlay* logic = c ? c->gameplay.get() : nullptr) logic->PrepareNewGame();
}

// The set's last tile was played: the song counts as completed, the board goes and the next
// stage is announced.
void RunProgress::announceStage(const char* textOperation) {
    // This is set again after each later set too; nothing here sets it back to false.
    setSongCompleted(true);
    if (TolvekGameUIController* c = board.get()) c->panneldeactivation();
    // The operation is found by its name, so the string must match an entry in the header's
    // ENGINE_OPERATIONS exactly.
    invoke(textOperation, kTextDelay);
}

void RunProgress::listenTo(RunEvents& runEvents) {
    // Kept before any subscription, since the handlers below reach the run's state through this
    // reference.
    events = runEvents.ref<RunEvents>();
    runEvents.tilePressed.subscribe(*this, [this](const TilePress& p) { onTilePressed(p); });
    runEvents.lastTilePlayed.subscribe(*this,
                                       [this](const LastTilePlayed& l) { onLastTilePlayed(l); });
    // The batch belongs to whoever emits the signal: completeRun fills it but does not commit it.
    runEvents.runEnded.subscribe(*this, [this](StoreBatch& results) { completeRun(results); });
    // setOnBoard_ is true from here until onLastTilePlayed clears it.
    runEvents.setStarting.subscribe(*this, [this] {
        if (RunEvents* e = events.get()) e->setOnBoard_ = true;
    });
    runEvents.tileLeftBoard.subscribe(
        *this, [](const TilePress& p) { Counter::AddNote(std::to_string(p.tileIndex), p.points); });
    runEvents.runReset.subscribe(*this, [] { Counter::Clear(); });
}

// Without run events the stage counts as the song, so the song's bar is the one that fills.
RunStage RunProgress::stage() const {
    const RunEvents* e = events.get();
    return e ? e->stage() : RunStage::Song;
}

// Setting the current stage again emits nothing. The field changes before the signal, so a
// listener that calls stage() already sees the new value.
void RunProgress::setStage(RunStage s) {
    RunEvents* e = events.get();
    if (!e || e->stage_ == s) return;
    e->stage_ = s;
    e->stageChanged.emit(s);
}

void RunProgress::setSongCompleted(bool completed) {
    if (RunEvents* e = events.get()) e->songCompleted_ = completed;
}

void RunProgress::onTilePressed(const TilePress& press) {
    auto& store = engine().store();
    // As the tiles always did: a short tile punches the score before adding to it, a long one
    // after.
    if (!press.longTile) Scorepuncher();
    // The score lives in the store rather than in a field, which is where scoreRun's callers,
    // SorvikManager and the report read it.
    writeInt(store, StoredKeys::Score, readInt(store, StoredKeys::Score) + press.points);
    if (press.longTile) Scorepuncher();
}

void RunProgress::onLastTilePlayed(const LastTilePlayed& last) {
    if (RunEvents* e = events.get()) {
        e->setOnBoard_ = false;
        // The end is marked now because the celebration takes seconds before the run really ends.
        if (isFinal(last.stage)) e->endPending_ = true;
    }
    switch (last.stage) {
        case RunStage::Song:
            texttoshoe();
            break;
        case RunStage::Endless1:
            texttoshowforhat2();
            break;
        case RunStage::Endless2:
            texttoshowforhat3();
            break;
        // update moves Endless3 to Ended once the last tile is down at the camera's height, which
        // can come before this signal, so both stages lead to the same ending.
        case RunStage::Endless3:
        case RunStage::Ended:
            startRoutine(finalCelebration(last.longTile));
            // Returns past thirdeffect: the final set gets the Hooray group, not a random
            // celebration.
            return;
    }
    thirdeffect = true;
}

// Runs across frames, so longTile is taken by value and does not depend on the signal's argument
// still existing. From the last tile to the end it takes 2 s, or 1 + 3 = 4 s when that tile is
// long.
engine::Routine RunProgress::finalCelebration(bool longTile) {
    // A long tile's last note is held a second before the cheer.
    if (longTile) co_await engine::WaitForSecondsRealtime{1};
    Hooray();
    co_await engine::WaitForSecondsRealtime{longTile ? 3.0 : 2.0};
    if (DeadLandTouchScript* dead = DeadLandTouchScript::instance.get()) dead->GameOver();
    setShown(gameoverpan, true);
    // Time stops last, after the panel is shown; the waits above use real time and so do not
    // depend on the time scale.
    engine::Time::setTimeScale(0);
}

void RunProgress::update() {
    auto& store = engine().store();

    // Star celebrations, on the song's bar as the previous frame left it.
    const float fill = progressBar ? progressBar->fillAmount() : 0.0f;
    // The flag makes this play once although the fill stays above the mark. A bar that jumps from
    // 0.2 to 0.8 between frames plays this celebration and the next in the same update.
    if (fill >= kFirstStar && firsteffect) {
        if (TolvekGameUIController* b = board.get()) b->starforspped1 = true;
        firsteffect = false;
        PlaySpritesAnim();
    }
    if (fill >= kSecondStar && secondeffect) {
        if (TolvekGameUIController* b = board.get()) b->starforspped1 = true;
        PlaySpritesAnim();
        secondeffect = false;
    }
    // onLastTilePlayed only raises the flag; the celebration plays in the next update.
    if (thirdeffect) {
        PlaySpritesAnim();
        thirdeffect = false;
    }
    // Unlike the celebrations this has no flag: it repeats every frame the song's bar stands at
    // 0.75 or more.
    if (TolvekGameUIController* b = board.get(); b && fill >= kSecondStar) {
        b->starforspped1 = false;
        b->starforspeed2 = true;
    }

    // Progress: how far the board has brought the set's last tile toward the camera.
    const RunStage now = stage();
    const TolvekGameUIController* c = board.get();
    GameObject* last = c ? c->lstTile.get() : nullptr;
    GameObject* camera = c ? c->noteCamera.get() : nullptr;
    // A last tile that is destroyed but still referenced leaves the bars as they stand instead of
    // being measured.
    if (last && !last->destroyed() && camera) {
        engine::Image* bar = now == RunStage::Endless1   ? hatsfiller1.get()
                             : now == RunStage::Endless2 ? hatsfiller2.get()
                             : isFinal(now)              ? hatsfiller3.get()
                                                         : progressBar.get();
        const float totalDist = c->totalDist;
        const engine::Vec3 tilePos = last->transform().position();
        const engine::Vec3 cameraPos = camera->transform().position();
        // Only height decides whether the tile has arrived; the distance below is used just for
        // the fill on the way.
        if (tilePos.y > cameraPos.y) {
            const float d = engine::distance(cameraPos, tilePos);
            // With totalDist 20 and the tile 5 away the fill is (20 - 5) / 20 = 0.75, the second
            // star. A totalDist of zero gives an empty bar rather than a division by zero.
            if (bar) bar->setFillAmount(totalDist > 0 ? (totalDist - d) / totalDist : 0.0f);
        } else {
            // Written as exactly 1, since the distance formula need not land on it; the comparison
            // with 1 below relies on this.
            if (bar) bar->setFillAmount(1);
            // The final stage's set has come all the way down: every stage is played.
            if (now == RunStage::Endless3) setStage(RunStage::Ended);
        }
    }
    // A full song bar stays visible through the announcement and is hidden once the first endless
    // stage has begun.
    if (progressBar && progressBar->fillAmount() == 1 && stage() == RunStage::Endless1)
        setShown(barobject, false);

    // Head-up totals, read from the store every frame.
    showNumber(lives, readInt(store, StoredKeys::Lifes));
    showNumber(totalDiamonds, readInt(store, StoredKeys::Gems));
    showNumber(totalStars, readInt(store, StoredKeys::mananscorecounter));
    showNumber(totalHats, readInt(store, StoredKeys::hatCounter));
}

// Counts its calls and plays a random celebration on every fifth, then starts again from 0. Calls
// by operation name count just as tile presses do.
void RunProgress::Scorepuncher() {
    restartTween(scoretext.get());
    ++animScore;
    if (animScore == kPressesPerCelebration) {
        animScore = 0;
        PlaySpritesAnim();
    } else if (animScore > kPressesPerCelebration) {
        animScore = 0;
    }
}

void RunProgress::PlaySpritesAnim() {
    // With three groups set, a draw of 3 is past the end and plays nothing.
    const int index = engine::Random::range(0, kCelebrationGroups);
    if (index < static_cast<int>(animsArray.size())) playGroup(animsArray[index].get());
}

// First link of the chain for the first endless stage: endlessregardingtext follows after 2.5 s
// and endless 4 s later, so the stage starts 6.5 s after the last tap. The two methods below do
// the same for the later stages.
void RunProgress::texttoshoe() {
    announceStage("endlessregardingtext");
}

void RunProgress::texttoshowforhat2() {
    announceStage("regardingtextforhat2");
}

void RunProgress::texttoshowforhat3() {
    announceStage("regardingtextforhat3");
}

void RunProgress::endlessregardingtext() {
    showAnnouncement(*this, unblieveabletext, "endless", "Vanishendlesstext");
}

void RunProgress::regardingtextforhat2() {
    showAnnouncement(*this, unblieveabletext2, "endless2", "Vanishendlesstext2");
}

void RunProgress::regardingtextforhat3() {
    showAnnouncement(*this, unblieveabletext3, "endless3", "Vanishendlesstext3");
}

void RunProgress::endless() {
    startStage(RunStage::Endless1);
}

void RunProgress::endless2() {
    startStage(RunStage::Endless2);
}

void RunProgress::endless3() {
    startStage(RunStage::Endless3);
}

void RunProgress::Vanishendlesstext() {
    setShown(unblieveabletext, false);
}

void RunProgress::Vanishendlesstext2() {
    setShown(unblieveabletext2, false);
}

void RunProgress::Vanishendlesstext3() {
    setShown(unblieveabletext3, false);
}

void RunProgress::Hooray() {
    playGroup(hooray.get());
}

// Ends the run with a batch of its own, for a caller that has none to pass. If the run was already
// scored, completeRun adds nothing to it.
void RunProgress::GameComplete() {
    StoreBatch results(engine().store());
    completeRun(results);
    results.commit(engine().store());
}

void RunProgress::completeRun(StoreBatch& results) {
    if (RunEvents* e = events.get()) e->endPending_ = true;
    // A run is scored once, whichever of its ends comes first.
    if (runsScored > 0) return;
    // Must come before the panel is shown, so that its stars and crowns are already set up when it
    // appears.
    scoreRun(results);
    setShown(hats1, false);
    setShown(hats2, false);
    setShown(hats3, false);
    setShown(particlesystem, false);
    setShown(gameOver, true);
    const int32_t score = results.readInt(StoredKeys::Score);
    showNumber(Score, score);
    // An equal score is not written again; only a higher one replaces the record.
    if (score > results.readInt(StoredKeys::HighScore))
        results.writeInt(StoredKeys::HighScore, score);
    engine::Time::setTimeScale(0);
}

// Scores and stores the run without what completeRun adds: the panel, the high score and the
// stopping of time.
void RunProgress::staractiavtion() {
    StoreBatch results(engine().store());
    scoreRun(results);
    results.commit(engine().store());
}

void RunProgress::scoreRun(StoreBatch& results) {
    // Repeated here because staractiavtion comes without completeRun's check; a second pass would
    // add the stars and crowns to the totals again.
    if (runsScored > 0) return;
    const RunStage now = stage();

    GameObject* panel = gameOver.get();
    // The panel's parts are found by position, so reordering its children in the scene changes
    // what is shown here.
    GameObject* heading = childOf(panel, 2);
    if (isEndless(now)) {
        setShown(childOf(heading, 1), true);
        restartTween(childOf(panel, 7));
    } else {
        setShown(childOf(heading, 0), true);
        setShown(childOf(panel, 6), false);
        setShown(childOf(panel, 7), false);
        setShown(childOf(panel, 8), true);
        setShown(childOf(panel, 9), true);
    }

    // Stars from the song's bar; in an endless stage it keeps the fill the song left.
    const float f = progressBar ? progressBar->fillAmount() : 0.0f;
    // The marks rise, so each passed one adds a star: a fill of 0.8 passes 0.3 and 0.75 and gives
    // 2 stars, and the gift as well.
    if (f >= kFirstStar) {
        starfortest = 1;
        setShown(Star1, true);
    }
    if (static_cast<double>(f) >= kGiftHamperFill) results.writeInt(StoredKeys::GiftHamper, 1);
    if (f >= kSecondStar) {
        starfortest += 1;
        setShown(Star2, true);
    }
    if (f >= kThirdStar) {
        starfortest += 1;
        setShown(Star3, true);
    }

    // Crowns: one for the second stage reached, two for the third, three for every stage played.
    const int crowns = now == RunStage::Endless2   ? 1
                       : now == RunStage::Endless3 ? 2
                       : now == RunStage::Ended    ? 3
                                                   : 0;
    // Crowns take the stars' place on the panel, but starfortest keeps its count and is still
    // stored below.
    if (crowns > 0) {
        setShown(starsParentGo, false);
        setShown(hatsParentGo, true);
        hatfortest = crowns;
        setShown(hat1, true);
        if (crowns >= 2) setShown(hat2, true);
        if (crowns >= 3) setShown(hat3, true);
    }

    // Written even when no star was earned. GameInvariants counts each write of this key as one
    // scored run, so it must stay one write per run.
    addInt(results, StoredKeys::mananscorecounter, starfortest);
    const std::string songKey = readText(engine().store(), StoredKeys::Levels);
    // The song keeps its best result: with 2 stored, a run of 3 writes 3 and a run of 1 writes
    // nothing. The running total above adds up every scored run.
    if (results.readInt(StoredKeys::Stars, songKey) < starfortest)
        results.writeInt(StoredKeys::Stars, songKey, starfortest);
    // Copied before the working count is cleared, so the report can still tell what the run
    // earned.
    lastRunStars = starfortest;
    starfortest = 0;
    if (results.readInt(StoredKeys::Hats, songKey) < hatfortest)
        results.writeInt(StoredKeys::Hats, songKey, hatfortest);
    addInt(results, StoredKeys::hatCounter, hatfortest);
    lastRunCrowns = hatfortest;
    hatfortest = 0;
    ++runsScored;
}

}  // namespace com::velut::tolvek
