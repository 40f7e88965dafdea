#include "fail/PausePanel.h"

#include "ads/HouseAdvert.h"
#include "common/SceneIndex.h"
#include "engine/input.h"
#include "engine/time.h"
#include "fail/DeadLandTouchScript.h"
#include "field/MovePanel.h"

namespace com::velut::tolvek {

namespace {

bool shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

}  // namespace

void PausePanel::awake() {
    instance = ref<PausePanel>();
}

void PausePanel::update() {
    engine::Input& input = engine().input();
    if (input.keyPressed(engine::kBackKey)) {
        Back();
    } else if (input.keyPressed(engine::kPauseKey)) {
        if (paused())
            Resume();
        else
            Pause();
    }
}

void PausePanel::onApplicationFocus(bool focused) {
    // A run left running behind another window would be lost to the first tile that falls.
    if (!focused) Pause();
}

bool PausePanel::paused() const {
    return shown(panel);
}

bool PausePanel::panelOpen() const {
    // An advert over the game answers for itself (its own close, once it has run).
    if (const auto* advert = engine().findObjectOfType<HouseAdvert>(); advert && advert->showing())
        return true;
    const DeadLandTouchScript* land = deadLand.get();
    if (land &&
        (land->runOver || shown(land->results) || shown(land->finalResults) || shown(land->Compan)))
        return true;
    const PannelsManager* p = panels.get();
    return p && (shown(p->revivepan) || shown(p->dgbg) || shown(p->nomorelifepan) ||
                 shown(p->gameOverPanel));
}

bool PausePanel::canPause() const {
    // Without a song to play there is no run to pause.
    return !paused() && !panelOpen() && !noSongToPlay_;
}

void PausePanel::listenTo(RunEvents& runEvents) {
    runEvents.noSongToPlay.subscribe(*this, [this] { noSongToPlay_ = true; });
}

void PausePanel::Pause() {
    if (!canPause()) return;
    const MovePanel* board = MovePanel::instance.get();
    boardWasMoving_ = board && board->gameStarted;
    scaleBefore_ = engine().time().timeScale;
    engine::Time::setTimeScale(0);
    if (engine::GameObject* layer = panel.get()) layer->setActive(true);
}

void PausePanel::Resume() {
    if (!paused()) return;
    panel->setActive(false);
    PannelsManager* p = panels.get();
    if (boardWasMoving_ && p) {
        p->countDownToPlay();
        return;
    }
    // Not yet started (waiting for its start tile): it simply goes on.
    engine().time().timeScale = scaleBefore_;
}

void PausePanel::PauseHome() {
    // As the results' Home: the run is left unscored, and costs nothing more than it cost to start.
    if (PannelsManager* p = panels.get())
        p->HomeButtonFunc();
    else
        engine().loadScene(scenes::kMenuScene);
}

void PausePanel::PauseQuit() {
    engine().platform().app().quit();
}

void PausePanel::Back() {
    PannelsManager* p = panels.get();
    if (const auto* advert = engine().findObjectOfType<HouseAdvert>(); advert && advert->showing())
        return;
    if (paused()) {
        Resume();
    } else if (p && shown(p->revivepan)) {
        p->nothanksrevive();
    } else if (p && shown(p->nomorelifepan)) {
        p->nomorelifepan->setActive(false);
    } else if (p && shown(p->Homebutton)) {
        p->HomeButtonFunc();
    } else if (panelOpen()) {
        // The countdown, or the results waiting for their gem choice: nothing to close.
    } else if (noSongToPlay_) {
        // The song did not load: back to the songs, as the screen's own control goes.
        engine().loadScene(scenes::kMenuScene);
    } else {
        Pause();
    }
}

void addPauseReport(engine::Report& report) {
    report.add("pause", [](engine::Engine& engine, nlohmann::json& r) {
        const PausePanel* pause = engine.findObjectOfType<PausePanel>(true);
        if (!pause || pause->destroyed()) return;
        r["pause"] = {{"shown", pause->paused()}};
    });
}

}  // namespace com::velut::tolvek
