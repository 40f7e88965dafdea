// The game in a browser page: the engine stepped once per animation frame, drawn on the page's
// canvas, fed the page's touches, mouse and keys, its mixer carried to the page's audio worklet
// (or pulled by a script processor where there is none), its progress kept in the page's local
// storage. The page (web/tolvek.js) calls the functions below; the headless runner's options come
// as the page address's parameters: song, autoplay, seed, scene, and report=1, which writes the
// runner's JSON report into <pre id="report"> once a second.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/identity.h"
#include "common/SceneIndex.h"
#include "common/StoredKeys.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mixer.h"
#include "engine/mixer_link.h"
#include "engine/play_report.h"
#include "engine/play_targets.h"
#include "engine/random.h"
#include "engine/report.h"
#include "engine/text_numbers.h"
#include "fakes/ad_networks_inprocess.h"
#include "harness/autoplayer.h"
#include "scenes/HeadlessReport.h"
#include "scenes/Scenes.h"
#include "web/web_canvas.h"
#include "web/web_input.h"
#include "web/web_platform.h"
#include "web/web_store.h"

namespace {

namespace tv = com::velut::tolvek;

// clang-format off
EM_JS(char*, tolvek_page_parameter, (const char* name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
EM_JS(int, tolvek_page_frozen, (), {
    return TolvekPage.freeze ? 1 : 0;
});
EM_JS(void, tolvek_page_report, (const char* text), {
    TolvekPage.report(UTF8ToString(text));
});
EM_JS(void, tolvek_worklet_clip, (unsigned id, int rate, int channels, int frames, int pcm16,
                                  const void* data), {
    TolvekPage.workletClip(id, rate, channels, frames, pcm16, data);
});
EM_JS(void, tolvek_worklet_send, (const double* commands, int words, const unsigned* forget,
                                  int count), {
    TolvekPage.workletSend(commands, words, forget, count);
});
// clang-format on

std::optional<std::string> parameter(const char* name) {
    char* value = tolvek_page_parameter(name);
    if (!value) return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

constexpr double kAspect = 9.0 / 16.0;
constexpr double kLongestStep = 0.1;  // seconds: a tab back from the background is no leap
constexpr const char* kStorageKey = "tolvek.progress";

struct Page {
    std::unique_ptr<engine::Engine> engine;
    web::CanvasPainter painter;
    web::WebInput input;
    engine::DrawList list;
    std::vector<engine::InputEvent> events;
    web::PictureRect picture;
    int canvasW = 540, canvasH = 960;
    double lastFrame = -1;
    bool visible = true;
    // Web Audio pulls the mix once it runs; until the first touch unlocks it, the frames keep
    // the mix moving so that voices advance and end as they would with sound.
    bool audioRunning = false;
    double silentRemainder = 0;
    std::vector<float> audioBuffer;
    std::optional<engine::Autoplayer> autoplayer;
    std::optional<engine::Report> report;
    double nextReport = 0;
    int reportedScene = -1;
    // What the page's last frames cost (step, mix and draw list), for the report.
    std::array<double, 600> frameCosts{};
    std::size_t frameCount = 0;
    // With the report on: from a press to the audio callback that renders the first sample of the
    // note it started. Notes started in a frame with a press, waiting for their callback.
    struct Waiting {
        double pressed = 0, handled = 0;
        std::int64_t frame = 0;
    };
    // When the page's handler of this frame's first press ran: the browser's own input path lies
    // between the event's time stamp and it.
    std::optional<double> handled;
    std::vector<Waiting> waiting;
    std::size_t playsSeen = 0;
    std::vector<double> pressToSound, pressToFrame, handlerToSound;
    // The audio worklet's side: the mixer carried there once it runs, what goes to it and what
    // comes back. With the report on, the notes a press started wait for the worklet's word
    // that it has rendered their first sample (when, by its clock; and when the word arrived,
    // an upper bound that needs no clock but this page's).
    enum class Node { None, ScriptProcessor, AudioWorklet } node = Node::None;
    std::optional<engine::MixerLink> link;
    engine::MixerLink::Outgoing outgoing;
    std::vector<double> publication;
    std::vector<engine::VoiceId> started;
    struct Sent {
        engine::VoiceId voice;
        double pressed = 0, handled = 0;
    };
    std::vector<Sent> sent;
    std::vector<double> handlerToSoundRoundTrip;
    float scriptPeak = 0;
    // The loudest sample since the scene began: a song's notes, not the menu's music.
    float scenePeak = 0;
    int peakScene = -1;
};

Page& page() {
    static Page p;
    return p;
}

double nowSeconds() {
    return emscripten_get_now() / 1000.0;
}
double startSeconds = 0;

double engineTime(double pageMilliseconds) {
    return pageMilliseconds / 1000.0 - startSeconds;
}

void layout() {
    Page& p = page();
    const web::PictureRect picture = desktop::letterbox(p.canvasW, p.canvasH, kAspect);
    if (picture == p.picture && p.engine->screenWidth() == picture.w) return;
    p.picture = picture;
    p.input.setPicture(picture);
    p.engine->setScreenSize(picture.w, picture.h);
}

void pumpSilent(double seconds) {
    Page& p = page();
    // Carried to the worklet, the mix moves there (and waits with the context when it stops).
    if (p.audioRunning || p.link) return;
    const double exact = seconds * p.engine->mixer().sampleRate() + p.silentRemainder;
    const int frames = static_cast<int>(exact);
    p.silentRemainder = exact - frames;
    if (frames <= 0) return;
    p.audioBuffer.resize(static_cast<std::size_t>(frames) * engine::Mixer::kChannels);
    p.engine->mixer().render(p.audioBuffer.data(), frames);
}

// What the game asked of its mixer since the last call, to the worklet. With a press's time,
// the notes it starts wait for their first render.
void sendToWorklet(std::optional<double> pressed = std::nullopt, double handled = 0) {
    Page& p = page();
    if (!p.link) return;
    p.outgoing.clear();
    p.link->take(p.outgoing);
    if (p.outgoing.empty()) return;
    for (const auto& [id, clip] : p.outgoing.clips) {
        const void* data = clip->is16Bit() ? static_cast<const void*>(clip->pcm16.data())
                                           : static_cast<const void*>(clip->samples.data());
        tolvek_worklet_clip(id, clip->sampleRate, clip->channels, static_cast<int>(clip->frames()),
                            clip->is16Bit() ? 1 : 0, data);
    }
    tolvek_worklet_send(p.outgoing.commands.data(), static_cast<int>(p.outgoing.commands.size()),
                        p.outgoing.forgotten.data(), static_cast<int>(p.outgoing.forgotten.size()));
    if (p.report && pressed && p.audioRunning)
        for (const engine::VoiceId v : p.outgoing.started) p.sent.push_back({v, *pressed, handled});
    // Notes that never start (the context stopped) are not waited for without end.
    constexpr std::size_t kMostWaiting = 256;
    if (p.sent.size() > kMostWaiting)
        p.sent.erase(p.sent.begin(), p.sent.end() - static_cast<long>(kMostWaiting));
}

// The runner's report, and where the picture lies on the canvas (so that a test can touch what
// the report shows) with what the page's frames cost.
std::string reportText() {
    Page& p = page();
    nlohmann::json r = p.report->build(*p.engine);
    const std::size_t n = std::min(p.frameCount, p.frameCosts.size());
    std::vector<double> costs(p.frameCosts.begin(), p.frameCosts.begin() + static_cast<long>(n));
    std::sort(costs.begin(), costs.end());
    r["page"] = {{"canvasWidth", p.canvasW},
                 {"canvasHeight", p.canvasH},
                 {"pictureX", p.picture.x},
                 {"pictureY", p.picture.y},
                 {"pictureWidth", p.picture.w},
                 {"pictureHeight", p.picture.h},
                 {"audioRunning", p.audioRunning},
                 {"audioNode", p.node == Page::Node::AudioWorklet      ? "audioWorklet"
                               : p.node == Page::Node::ScriptProcessor ? "scriptProcessor"
                                                                       : "none"},
                 // The loudest sample the sound has rendered yet: notes were heard.
                 {"audioPeak", p.link ? p.link->peak() : p.scriptPeak},
                 {"audioPeakThisScene", p.scenePeak},
                 {"seconds", p.engine->realtimeSinceStartup()},
                 {"frameMsMedian", n ? costs[n / 2] * 1000 : 0.0},
                 {"frameMsWorst", n ? costs.back() * 1000 : 0.0}};
    const auto figures = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        if (v.empty()) return nlohmann::json();
        return nlohmann::json{{"count", v.size()},
                              {"median", v[v.size() / 2] * 1000},
                              {"p95", v[v.size() * 95 / 100] * 1000},
                              {"worst", v.back() * 1000}};
    };
    // Until its note's first sample is rendered, and until the frame that handles it.
    r["page"]["pressToSoundMs"] = figures(p.pressToSound);
    r["page"]["pressToFrameMs"] = figures(p.pressToFrame);
    r["page"]["handlerToSoundMs"] = figures(p.handlerToSound);
    // The worklet's: until its word of the render reached the page (an upper bound).
    r["page"]["handlerToSoundRoundTripMs"] = figures(p.handlerToSoundRoundTrip);
    return engine::jsonText(r);
}

void frame() {
    Page& p = page();
    engine::Engine& e = *p.engine;
    if (e.platform().app().quitRequested()) return;
    const double now = nowSeconds();
    // A test holds the picture still to compare it with the report of the same frame.
    if (tolvek_page_frozen()) {
        p.lastFrame = now;
        return;
    }
    const double dt = p.lastFrame < 0 ? 1.0 / 60 : std::min(kLongestStep, now - p.lastFrame);
    p.lastFrame = now;
    layout();
    if (p.autoplayer) {
        const bool running = e.time().timeScale > 0;
        p.autoplayer->plan(e.playTargets(), running, e.realtimeSinceStartup(), p.events);
    }
    std::optional<double> pressed;
    for (const engine::InputEvent& ev : p.events) {
        e.input().queue(ev);
        if (ev.kind == engine::InputEvent::Kind::Down && !pressed) pressed = ev.timestamp;
    }
    p.events.clear();
    const double handled = p.handled.value_or(pressed.value_or(0));
    p.handled.reset();
    e.step(dt);
    if (e.activeSceneIndex() != p.peakScene) {
        p.peakScene = e.activeSceneIndex();
        p.scenePeak = 0;
    }
    if (p.report) {
        const auto& plays = e.mixer().plays();
        for (; p.playsSeen < plays.size(); ++p.playsSeen)
            if (pressed && p.audioRunning && !p.link)
                p.waiting.push_back({*pressed, handled, plays[p.playsSeen].outputFrame});
        if (pressed) p.pressToFrame.push_back(e.realtimeSinceStartup() - *pressed);
    }
    // The frame's own sounds go at its end.
    sendToWorklet(pressed, handled);
    pumpSilent(dt);
    engine::buildDrawList(e, p.list);
    p.painter.draw(p.list, p.picture, p.canvasW, p.canvasH);
    p.frameCosts[p.frameCount++ % p.frameCosts.size()] = nowSeconds() - now;
    const bool sceneChanged = e.activeSceneIndex() != p.reportedScene;
    if (p.report && (now >= p.nextReport || sceneChanged)) {
        p.nextReport = now + 1;
        p.reportedScene = e.activeSceneIndex();
        tolvek_page_report(reportText().c_str());
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tolvek_resize(int width, int height) {
    page().canvasW = std::max(1, width);
    page().canvasH = std::max(1, height);
}

// kind: 0 down, 1 move, 2 up, 3 cancel; touch < 0 for the mouse; x, y in canvas pixels; t the
// event's page time in milliseconds.
EMSCRIPTEN_KEEPALIVE void tolvek_pointer(int kind, int touch, float x, float y, double t) {
    Page& p = page();
    const std::size_t before = p.events.size();
    p.input.pointer(static_cast<web::WebInput::Pointer>(kind), touch, x, y, engineTime(t),
                    p.events);
    if (kind == 0 && p.events.size() > before) {
        if (!p.handled) p.handled = nowSeconds() - startSeconds;
        // The note sounds now rather than after the wait for the next frame, which then handles
        // the press as ever and skips what already sounded.
        if (p.visible)
            if (engine::PlayTargets* targets = p.engine->playTargets())
                if (targets->soundPressNow(p.events.back().position)) {
                    if (p.link) {
                        // To the worklet now, not at the frame's end.
                        sendToWorklet(p.events.back().timestamp, *p.handled);
                        p.playsSeen = p.engine->mixer().plays().size();
                    } else if (p.report) {
                        // Its notes wait for their audio callback from now, not from the frame.
                        const auto& plays = p.engine->mixer().plays();
                        for (; p.playsSeen < plays.size(); ++p.playsSeen)
                            if (p.audioRunning)
                                p.waiting.push_back({p.events.back().timestamp, *p.handled,
                                                     plays[p.playsSeen].outputFrame});
                    }
                }
    }
}

// which: 0-3 the columns, 4 Space, 5 Escape (back: the game pauses, closes a panel or asks
// before quitting).
EMSCRIPTEN_KEEPALIVE void tolvek_key(int which, int down, double t) {
    Page& p = page();
    if (which == 5) {
        if (down) p.engine->input().queueKey(engine::kBackKey);
        return;
    }
    p.input.key(which, down != 0, p.engine->playTargets(), engineTime(t), p.events);
}

// The page hidden (another tab, the phone locked) is the window's focus lost.
EMSCRIPTEN_KEEPALIVE void tolvek_visibility(int visible, double t) {
    Page& p = page();
    if ((visible != 0) == p.visible) return;
    p.visible = visible != 0;
    if (!p.visible) p.input.cancelAll(engineTime(t), p.events);
    p.engine->setFocus(p.visible);
}

EMSCRIPTEN_KEEPALIVE void tolvek_audio_running(int running) {
    page().audioRunning = running != 0;
}

// 1 the script processor, 2 the audio worklet: which node plays the mix.
EMSCRIPTEN_KEEPALIVE void tolvek_audio_node(int kind) {
    page().node = kind == 2   ? Page::Node::AudioWorklet
                  : kind == 1 ? Page::Node::ScriptProcessor
                              : Page::Node::None;
}

// The worklet's mixer is ready and the context runs: from now on the mix is rendered there. The
// frame the worklet counts from.
EMSCRIPTEN_KEEPALIVE double tolvek_audio_carry() {
    Page& p = page();
    if (!p.link) p.link.emplace(p.engine->mixer());
    return static_cast<double>(p.link->firstFrame());
}

// What waits for the worklet (the voices carried on when the mix moved there), now.
EMSCRIPTEN_KEEPALIVE void tolvek_audio_flush() {
    sendToWorklet();
}

// Where the page puts a publication of the worklet's mixer, `words` numbers long.
EMSCRIPTEN_KEEPALIVE double* tolvek_audio_publication(int words) {
    page().publication.resize(static_cast<std::size_t>(std::max(0, words)));
    return page().publication.data();
}

// The publication is in place: rendered at `renderedAt` (the worklet's clock in page
// milliseconds), arrived at `arrived`.
EMSCRIPTEN_KEEPALIVE void tolvek_audio_published(double renderedAt, double arrived) {
    Page& p = page();
    if (!p.link) return;
    p.started.clear();
    p.link->receive(p.publication.data(), p.publication.size(), &p.started);
    if (p.publication.size() > 1 && std::isfinite(p.publication[1]))
        p.scenePeak = std::max(p.scenePeak, static_cast<float>(p.publication[1]));
    if (p.sent.empty() || p.started.empty()) return;
    const double rendered = engineTime(renderedAt), reached = engineTime(arrived);
    for (const engine::VoiceId v : p.started) {
        const auto it = std::find_if(p.sent.begin(), p.sent.end(),
                                     [&](const Page::Sent& s) { return s.voice == v; });
        if (it == p.sent.end()) continue;
        p.pressToSound.push_back(rendered - it->pressed);
        p.handlerToSound.push_back(rendered - it->handled);
        p.handlerToSoundRoundTrip.push_back(reached - it->handled);
        p.sent.erase(it);
    }
}

// The next `frames` frames of the mix, interleaved stereo, for Web Audio's callback.
EMSCRIPTEN_KEEPALIVE float* tolvek_audio_render(int frames) {
    Page& p = page();
    p.audioBuffer.resize(static_cast<std::size_t>(frames) * engine::Mixer::kChannels);
    const std::int64_t first = p.engine->mixer().framesRendered();
    p.engine->mixer().render(p.audioBuffer.data(), frames);
    float peak = 0;
    for (const float x : p.audioBuffer) peak = std::max(peak, std::fabs(x));
    p.scriptPeak = std::max(p.scriptPeak, peak);
    p.scenePeak = std::max(p.scenePeak, peak);
    // A note asked for before this render sounds from its first frame.
    if (!p.waiting.empty()) {
        const double now = nowSeconds() - startSeconds;
        std::erase_if(p.waiting, [&](const Page::Waiting& w) {
            if (w.frame > first) return false;
            p.pressToSound.push_back(now - w.pressed);
            p.handlerToSound.push_back(now - w.handled);
            return true;
        });
    }
    return p.audioBuffer.data();
}

// The report now, for a test (none without report=1).
EMSCRIPTEN_KEEPALIVE const char* tolvek_report_now() {
    static std::string text;
    text = page().engine && page().report ? reportText() : std::string("null");
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int tolvek_sample_rate() {
    return page().engine->mixer().sampleRate();
}

}  // extern "C"

int main() {
    startSeconds = nowSeconds();
    Page& p = page();
    engine::EngineConfig config;
    config.assetsDir = "/assets";
    config.store = std::make_unique<web::WebStore>(kStorageKey);
    config.platform = web::makeWebPlatform();
    config.realClock = [] { return nowSeconds() - startSeconds; };
    p.picture = desktop::letterbox(p.canvasW, p.canvasH, kAspect);
    config.screenWidth = p.picture.w;
    config.screenHeight = p.picture.h;
    p.input.setPicture(p.picture);
    p.engine = std::make_unique<engine::Engine>(std::move(config));
    engine::Engine& e = *p.engine;
    e.platform().app().setPackageIdentifier(app::kPackageIdentifier);

    std::optional<std::uint64_t> seed;
    if (auto s = parameter("seed"))
        if (auto v = engine::parseFiniteReal(*s); v && *v >= 0)
            seed = static_cast<std::uint64_t>(*v);
    if (seed) engine::Random::seed(*seed);
    auto& adNetworks = engine::ads::installFakeAdNetworks(e.platform());
    adNetworks.reseed(seed.value_or(static_cast<std::uint64_t>(emscripten_get_now() * 1000)));
    tv::scenes::registerScenes(e);

    const std::optional<std::string> song = parameter("song");
    if (song) tv::writeText(e.store(), tv::StoredKeys::Levels, *song);
    int scene = song ? tv::scenes::kGameplayScene : tv::scenes::kLoadingScene;
    if (auto s = parameter("scene"))
        if (auto v = engine::parseFiniteReal(*s); v && *v >= 0 && *v <= 3) scene = int(*v);
    if (scene != tv::scenes::kLoadingScene) tv::scenes::setUpSkippedStartUp(e);
    if (auto a = parameter("autoplay"); a && *a != "0") p.autoplayer.emplace();
    if (auto r = parameter("report"); r && *r == "1") {
        p.report = tv::scenes::gameplaySceneReport();
        e.mixer().setRecordPlays(true);
        engine::addPlayReport(*p.report, nullptr, true);
    }
    e.loadSceneNow(scene);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
