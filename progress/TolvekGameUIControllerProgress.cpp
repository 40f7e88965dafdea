// The tile field controller's run half: score punches, progress, stars, crowns, endless stages
// and the run's end.
#include <string>
#include <vector>

#include "common/StoredKeys.h"
#include "engine/particle_system.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/time.h"
#include "engine/tween_animation.h"
#include "field/TolvekGameUIController.h"
#include "gameplay/TolvekGamePlay.h"

namespace com::velut::tolvek {

namespace {

using engine::GameObject;

// PlaySpritesAnim draws its group index with this bound and then checks it against animsArray's
// real size.
constexpr int kCelebrationGroups = 4;
constexpr int kPressesPerCelebration = 5;
// Star thresholds are fractions of the song bar's fill. The first two serve the celebrations in
// update() as well as the final count in staractiavtion().
constexpr float kFirstStar = 0.3f;
constexpr float kSecondStar = 0.75f;
constexpr float kThirdStar = 0.98f;
// Compared in double precision: a bar at the float nearest 0.52 (0.51999998) earns no gift.
constexpr double kGiftHamperFill = 0.52;
// The three delays chain by operation name: a stage starts 2.5 + 4.0 = 6.5 seconds after its
// announcement is requested. The text hides 3.5 seconds after it appears, half a second before the
// board is rebuilt.
constexpr float kTextDelay = 2.5f;     // from the last tap to the stage's announcement
constexpr float kStageDelay = 4.0f;    // from the announcement to the stage's start
constexpr float kTextLifetime = 3.5f;  // from the announcement to its hiding
constexpr int kLineRootChildrenKept = 2;

void setShown(const engine::Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.get()) g->setActive(shown);
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

// Yields null for a null parent or an index out of range, so lookups can be nested and handed on
// to setShown or restartTween, which ignore null.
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
    // The loop runs over its own copy of the list, so a child that changes the group on activation
    // can't upset the iteration.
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

void addInt(engine::KeyValueStore& store, const IntKey& key, int32_t amount) {
    writeInt(store, key, readInt(store, key) + amount);
}

// Starting stage k: the crown bars up, only that stage's flag on, the board back at its origin and
// cleared but for the scene's first two children, and the song generated again.
void startStage(TolvekGameUIController& c, int stage) {
    setShown(c.pg, false);
    setShown(c.hats1, true);
    setShown(c.hats2, true);
    setShown(c.hats3, true);
    // Each stage clears the flags before it, because update() picks the bar to fill from the first
    // flag it finds set, testing stage one first. A flag left on would send the new stage's
    // progress to the old crown bar.
    if (stage == 1) {
        c.endlessmodeon1 = true;
    } else if (stage == 2) {
        c.endlessmodeon1 = false;
        c.endlessmodeon2 = true;
    } else {
        c.endlessmodeon1 = false;
        c.endlessmodeon2 = false;
        c.endlessmodeon3 = true;
    }
    setShown(c.startbutton, false);
    if (GameObject* root = c.lineRoot.get()) {
        root->transform().setLocalPosition({0, 0, 0});
        // Putting the board back is a jump, not a movement: no tile may sweep across the end bar.
        c.engine().physics().resetSweeps(*root);
        // Children are destroyed from a copied list, so the indexes hold even if the root's own
        // list shrinks. Indexes 0 and 1 are skipped.
        const std::vector<GameObject*> children = root->children();
        for (std::size_t i = kLineRootChildrenKept; i < children.size(); ++i)
            c.engine().destroy(*children[i]);
    }
    // Comes after the clearing, since tiles generated earlier under this root would be destroyed
    // along with the old ones.
    if (TolvekGamePlay* logic = c.gameplay.get()) logic->PrepareNewGame();
}

void showAnnouncement(TolvekGameUIController& c, const engine::Ref<GameObject>& text,
                      const char* stageOperation, const char* vanishOperation) {
    setShown(c.pg, false);
    if (GameObject* t = text.get()) {
        t->setActive(true);
        restartTween(t);
    }
    // Both timers name their operation as text, so the strings passed in must match the names the
    // controller's operations are registered under.
    c.invoke(stageOperation, kStageDelay);
    c.invoke(vanishOperation, kTextLifetime);
}

void announceStage(TolvekGameUIController& c, const char* textOperation) {
    c.endlessactivatedforstars = true;
    c.panneldeactivation();
    c.invoke(textOperation, kTextDelay);
}

}  // namespace

// Runs in a fixed order: celebrations judged on the old fill, then the new fill, then the totals.
// The bar written here is also what staractiavtion() later converts into stars and crowns.
void TolvekGameUIController::update() {
    auto& store = engine().store();

    // Star celebrations, on the song's bar as the previous frame left it.
    const float fill = progressBar ? progressBar->fillAmount() : 0.0f;
    // firsteffect and secondeffect are one-shot latches: without clearing them the celebration
    // would restart on every frame past the threshold.
    if (fill >= kFirstStar && firsteffect) {
        starforspped1 = true;
        firsteffect = false;
        PlaySpritesAnim();
    }
    if (fill >= kSecondStar && secondeffect) {
        starforspped1 = true;
        PlaySpritesAnim();
        secondeffect = false;
    }
    if (thirdeffect) {
        PlaySpritesAnim();
        thirdeffect = false;
    }
    // Must follow the star checks. The second star's branch sets starforspped1 in the same frame,
    // and this block turns it off again, leaving only starforspeed2 on from a fill of 0.75.
    if (fill >= kSecondStar) {
        starforspped1 = false;
        starforspeed2 = true;
    }

    // Progress: how far the board has brought the set's last tile toward the camera.
    GameObject* last = lstTile.get();
    GameObject* camera = noteCamera.get();
    if (last && !last->destroyed() && camera) {
        // Only the running stage's bar moves. The song's bar is left alone during endless stages,
        // which is why the stars can still be counted from it at the end.
        engine::Image* bar = endlessmodeon1   ? hatsfiller1.get()
                             : endlessmodeon2 ? hatsfiller2.get()
                             : endlessmodeon3 ? hatsfiller3.get()
                                              : progressBar.get();
        const engine::Vec3 tilePos = last->transform().position();
        const engine::Vec3 cameraPos = camera->transform().position();
        // While the last tile is above the camera, the fill is the share of the starting distance
        // already covered: with totalDist 200 and 50 left, (200 - 50) / 200 = 0.75. A totalDist of
        // zero or less gives 0 instead of a division by zero.
        if (tilePos.y > cameraPos.y) {
            const float d = engine::distance(cameraPos, tilePos);
            if (bar) bar->setFillAmount(totalDist > 0 ? (totalDist - d) / totalDist : 0.0f);
        } else {
            if (bar) bar->setFillAmount(1);
            // Bringing the third stage's last tile down to the camera is what earns the third
            // crown in staractiavtion().
            if (endlessmodeon3) endlessmodeEnd = true;
        }
    }
    // The exact comparison works because a finished song sets its fill to the literal 1.
    if (progressBar && progressBar->fillAmount() == 1 && endlessmodeon1) setShown(barobject, false);

    // Head-up totals, read from the store every frame.
    showNumber(lives, readInt(store, StoredKeys::Lifes));
    showNumber(totalDiamonds, readInt(store, StoredKeys::Gems));
    showNumber(totalStars, readInt(store, StoredKeys::mananscorecounter));
    showNumber(totalHats, readInt(store, StoredKeys::hatCounter));
}

// Presses one to four only punch the score; the fifth also plays a celebration and restarts the
// count at 0. The second branch brings back a count that was already at five or more before the
// press.
void TolvekGameUIController::Scorepuncher() {
    restartTween(scoretext.get());
    ++animScore;
    if (animScore == kPressesPerCelebration) {
        animScore = 0;
        PlaySpritesAnim();
    } else if (animScore > kPressesPerCelebration) {
        animScore = 0;
    }
}

void TolvekGameUIController::PlaySpritesAnim() {
    const int index = engine::Random::range(0, kCelebrationGroups);
    // An index beyond the array plays nothing, so with fewer groups than kCelebrationGroups some
    // calls may show no celebration.
    if (index < static_cast<int>(animsArray.size())) playGroup(animsArray[index].get());
}

// First link of stage one's chain: endlessregardingtext follows by timer, and that in turn
// schedules endless and Vanishendlesstext. Stages two and three run the same chain with their own
// operations.
void TolvekGameUIController::texttoshoe() {
    announceStage(*this, "endlessregardingtext");
}

void TolvekGameUIController::texttoshowforhat2() {
    announceStage(*this, "regardingtextforhat2");
}

void TolvekGameUIController::texttoshowforhat3() {
    announceStage(*this, "regardingtextforhat3");
}

void TolvekGameUIController::endlessregardingtext() {
    showAnnouncement(*this, unblieveabletext, "endless", "Vanishendlesstext");
}

void TolvekGameUIController::regardingtextforhat2() {
    showAnnouncement(*this, unblieveabletext2, "endless2", "Vanishendlesstext2");
}

void TolvekGameUIController::regardingtextforhat3() {
    showAnnouncement(*this, unblieveabletext3, "endless3", "Vanishendlesstext3");
}

void TolvekGameUIController::endless() {
    startStage(*this, 1);
}

void TolvekGameUIController::endless2() {
    startStage(*this, 2);
}

void TolvekGameUIController::endless3() {
    startStage(*this, 3);
}

void TolvekGameUIController::Vanishendlesstext() {
    setShown(unblieveabletext, false);
}

void TolvekGameUIController::Vanishendlesstext2() {
    setShown(unblieveabletext2, false);
}

void TolvekGameUIController::Vanishendlesstext3() {
    setShown(unblieveabletext3, false);
}

void TolvekGameUIController::Hooray() {
    playGroup(hooray.get());
}

void TolvekGameUIController::GameComplete() {
    // A run is scored once, whichever of its ends comes first.
    if (runsScored > 0) return;
    // Has to run before the values below are shown, and it raises runsScored, so a later call to
    // GameComplete returns at the guard above.
    staractiavtion();
    setShown(hats1, false);
    setShown(hats2, false);
    setShown(hats3, false);
    setShown(particlesystem, false);
    setShown(gameOver, true);
    auto& store = engine().store();
    const int32_t score = readInt(store, StoredKeys::Score);
    showNumber(Score, score);
    // Strictly greater, so an equal score writes nothing and the stored best can't drop here.
    if (score > readInt(store, StoredKeys::HighScore))
        writeInt(store, StoredKeys::HighScore, score);
    engine::Time::setTimeScale(0);
}

// Turns the bars and stage flags into stars and crowns, shows them on the final panel, then stores
// them. It has its own guard because it can also be called without GameComplete, and the stored
// totals must not be added twice.
void TolvekGameUIController::staractiavtion() {
    if (runsScored > 0) return;
    auto& store = engine().store();

    // The panel's parts are found by child position, so reordering the panel's children changes
    // what is shown or hidden here.
    GameObject* panel = gameOver.get();
    GameObject* heading = childOf(panel, 2);
    if (endlessmodeon1 || endlessmodeon2 || endlessmodeon3) {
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
    // The first star assigns 1 and the later ones add to it. A fill of 0.8 gives 1, then 2, and
    // stops short of 0.98, so the run earns two stars.
    if (f >= kFirstStar) {
        starfortest = 1;
        setShown(Star1, true);
    }
    // The gift is independent of the star count: a fill of 0.6 earns it with only one star.
    if (static_cast<double>(f) >= kGiftHamperFill) writeInt(store, StoredKeys::GiftHamper, 1);
    if (f >= kSecondStar) {
        starfortest += 1;
        setShown(Star2, true);
    }
    if (f >= kThirdStar) {
        starfortest += 1;
        setShown(Star3, true);
    }

    // Crowns: each later line overrides the earlier.
    auto crowns = [this](int n) {
        setShown(starsParentGo, false);
        setShown(hatsParentGo, true);
        hatfortest = n;
        setShown(hat1, true);
        if (n >= 2) setShown(hat2, true);
        if (n >= 3) setShown(hat3, true);
    };
    // Crowns count finished stages, so being in stage two is worth one. A completed third stage
    // matches the last two lines, showing two crowns and then three. During stage one no line
    // matches and the stars stay on view.
    if (endlessmodeon2) crowns(1);
    if (endlessmodeon3) crowns(2);
    if (endlessmodeEnd) crowns(3);

    // The running total gains every run's stars, while the song's own record keeps only its best:
    // runs of 2 and then 3 stars on one song add 5 to the total and leave a record of 3.
    // GameInvariants counts each write of this key as a scored run, so it must happen once per
    // run, even with no stars.
    addInt(store, StoredKeys::mananscorecounter, starfortest);
    const std::string songKey = readText(store, StoredKeys::Levels);
    if (readInt(store, StoredKeys::Stars, songKey) < starfortest)
        writeInt(store, StoredKeys::Stars, songKey, starfortest);
    // Saved before the tally is cleared, since RunReport reads the last run's result from here.
    lastRunStars = starfortest;
    starfortest = 0;
    if (readInt(store, StoredKeys::Hats, songKey) < hatfortest)
        writeInt(store, StoredKeys::Hats, songKey, hatfortest);
    addInt(store, StoredKeys::hatCounter, hatfortest);
    lastRunCrowns = hatfortest;
    hatfortest = 0;
    // Closes the guards in this method and in GameComplete.
    ++runsScored;
}

}  // namespace com::velut::tolvek
