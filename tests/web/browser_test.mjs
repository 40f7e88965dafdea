// The game's page in headless Chromium, on a phone-sized touch screen: it loads and reaches the
// menu; a song started by touch scores its tapped tiles, its notes sounding in the audio worklet;
// a miss opens the revive offer, a revive with gems plays on, a declined offer shows the results;
// a reload keeps the progress; without an audio worklet the script processor plays; a picture of
// the board shows the tiles where the report says they are.
//   node tests/web/browser_test.mjs build/web
import { createServer } from "node:http";
import { readFileSync, statSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { inflateSync } from "node:zlib";
import { Browser } from "./cdp.mjs";

const root = process.argv[2] || "build/web";
const kinds = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".json": "application/json",
                ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
                ".ttf": "font/ttf" };

function serve(dir) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
    const file = join(dir, path.endsWith("/") ? path + "index.html" : path);
    if (!file.startsWith(normalize(dir))) { res.writeHead(403).end(); return; }
    try {
      statSync(file);
      res.writeHead(200, { "content-type": kinds[extname(file)] || "application/octet-stream" });
      res.end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function report(page) {
  const text = await page.evaluate(
    "typeof TolvekPage !== 'undefined' && TolvekPage.started ? TolvekPage.reportNow() : 'null'");
  return JSON.parse(text);
}

async function waitFor(page, what, test, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await report(page);
    if (last && test(last)) return last;
    await sleep(30);
  }
  const state = last && { scene: last.scene, pause: last.pause, timeScale: last.timeScale,
                          controls: (last.controls || []).map((c) => c.operation) };
  throw new Error(`waited ${seconds} s for ${what}; last ${JSON.stringify(state)}; the page's log:\n  ${page.logs.slice(-15).join("\n  ")}`);
}

// CSS pixels of a point of the picture (the report's screen pixels, origin top left).
function cssPoint(r, x, y, scale = 2) {
  return [(r.page.pictureX + x) / scale, (r.page.pictureY + y) / scale];
}

function control(r, operation) {
  return (r.controls || []).find((c) => c.operation === operation);
}

async function press(page, r, operation) {
  const c = control(r, operation);
  if (!c) throw new Error(`no ${operation} on the screen; shown: ${(r.controls || []).map((c) => c.operation)}`);
  await page.tap(...cssPoint(r, c.screenX, c.screenY));
}

// The lowest tile of the song still to be played that a press would take.
function nextTile(r) {
  const open = (r.tiles || []).filter((t) => t.pass === 0 && !t.pressed && t.screenY > 0 &&
                                             t.screenY < r.page.pictureHeight);
  open.sort((a, b) => b.screenY - a.screenY);
  return open[0];
}

function pngPixels(buffer) {
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString("ascii", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat)), bpp = 4, stride = width * bpp;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      const paeth = () => { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c; };
      const pred = [0, a, b, (a + b) >> 1, paeth()][filter];
      out[y * stride + x] = (v + pred) & 255;
    }
  }
  return { width, height, at: (x, y) => [...out.subarray(y * stride + x * bpp, y * stride + x * bpp + 3)] };
}

const results = [];
async function test(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split("\n").join("\n  ")}`);
  }
}

const server = await serve(root);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch();
const figures = {};

try {
  await test("the page loads and reaches the menu", async () => {
    figures.downloadBytes = ["index.html", "tolvek.js", "tolvek.wasm", "tolvek.data",
                             "tolvek-mixer.wasm", "mixer_worklet.js",
                             "fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "icon.svg",
                             "manifest.webmanifest", "sw.js"]
      .reduce((n, f) => n + statSync(join(root, f)).size, 0);
    const page = await browser.newPage();
    const started = Date.now();
    await page.open(base + "?report=1");
    await waitFor(page, "the start-up screen", (r) => r.scene === 0, 30);
    figures.startUpScreenSeconds = (Date.now() - started) / 1000;
    await waitFor(page, "the menu", (r) => r.scene === 1, 30);
    figures.menuSeconds = (Date.now() - started) / 1000;
  });

  let kept = null;
  await test("a whole song by touch, a miss, a revive with gems, the results", async () => {
    const page = await browser.newPage();
    // Gems for the revives, in the page's own storage, before the game reads it.
    await page.open(base + "manifest.webmanifest");
    await page.evaluate(`localStorage.setItem("tolvek.progress", JSON.stringify({Gems: 200, Lifes: 5, Sound: 1}))`);
    await page.open(base + "?song=twinkle&report=1&seed=3");
    let r = await waitFor(page, "the start tile", (r) => r.scene === 2 && r.pianoLoaded && control(r, "StartGame"));
    // A tap the page took while it was still busy starting is tapped again.
    for (let tries = 1; !r.gameStarted; ++tries) {
      await press(page, r, "StartGame");
      try {
        r = await waitFor(page, "the run to start", (r) => r.gameStarted, 3);
      } catch (e) {
        if (tries === 3) throw e;
        r = await report(page);
      }
    }
    // Tap the lowest tile as each comes, to the song's end (the first endless stage begins). A
    // machine too busy to keep up may miss one: the player revives with gems and plays on.
    let revives = 0;
    const end = Date.now() + 240000;
    while (Date.now() < end && r.stage === 0) {
      if (r.panels.reviveOffer) {
        const gems = r.store.Gems;
        await press(page, r, "revivebygems");
        r = await waitFor(page, "play on after the revive", (r) => !r.panels.reviveOffer, 10);
        if (!(r.store.Gems < gems)) throw new Error(`the revive took no gems: ${gems} -> ${r.store.Gems}`);
        ++revives;
        continue;
      }
      const t = nextTile(r);
      if (t && t.screenY > r.page.pictureHeight * 0.4) await page.tap(...cssPoint(r, t.screenX, t.screenY));
      await sleep(10);
      r = await report(page);
    }
    if (r.stage !== 1) throw new Error(`the song did not end by touch: stage ${r.stage}, score ${r.score}`);
    // The mix was the audio worklet's, and the song's notes sounded in it: their first samples
    // were rendered there (each press's waits for the worklet's word), and loud.
    if (r.page.audioNode !== "audioWorklet") throw new Error(`the sound ran through ${r.page.audioNode}, not the audio worklet`);
    if (!(r.page.pressToSoundMs && r.page.pressToSoundMs.count > 0)) throw new Error("the worklet rendered no pressed note");
    if (!(r.page.audioPeakThisScene > 0.05)) throw new Error(`the song's notes were silent: peak ${r.page.audioPeakThisScene}`);
    figures.songByTouch = { score: r.score, revives };
    figures.frameMs = [r.page.frameMsMedian, r.page.frameMsWorst];
    figures.pressToSoundMs = r.page.pressToSoundMs;
    figures.pressToFrameMs = r.page.pressToFrameMs;
    figures.handlerToSoundMs = r.page.handlerToSoundMs;
    figures.handlerToSoundRoundTripMs = r.page.handlerToSoundRoundTripMs;
    figures.audioPeakThisScene = r.page.audioPeakThisScene;
    figures.audio = await page.evaluate("TolvekPage.audio ? [TolvekPage.audio.state, TolvekPage.audio.sampleRate, TolvekPage.audio.baseLatency, TolvekPage.audio.outputLatency] : null");
    // Hands off: a tile goes by and the offer comes up; revived with gems, it plays on.
    r = await waitFor(page, "the revive offer", (r) => r.panels.reviveOffer, 20);
    const gems = r.store.Gems;
    await press(page, r, "revivebygems");
    r = await waitFor(page, "play on after the revive", (r) => !r.panels.reviveOffer, 10);
    if (!(r.store.Gems < gems)) throw new Error(`the revive took no gems: ${gems} -> ${r.store.Gems}`);
    // The next miss: declined, the results.
    r = await waitFor(page, "the second offer", (r) => r.panels.reviveOffer, 30);
    await press(page, r, "nothanksrevive");
    r = await waitFor(page, "the results", (r) => r.panels.results, 15);
    kept = r.store;
  });

  await test("a reload keeps the progress", async () => {
    if (!kept) throw new Error("no progress from the run before");
    const page = await browser.newPage();
    await page.open(base + "?report=1");
    const r = await waitFor(page, "the start-up", (r) => r.scene >= 0, 30);
    for (const key of ["Gems", "Lifes", "HighScore", "Stars twinkle", "Levels"]) {
      if (!(key in kept)) continue;
      if (JSON.stringify(r.store[key]) !== JSON.stringify(kept[key]))
        throw new Error(`${key}: ${JSON.stringify(kept[key])} before the reload, ${JSON.stringify(r.store[key])} after`);
    }
  });

  await test("without an audio worklet the script processor plays", async () => {
    const page = await browser.newPage();
    // As a page that is not a secure context finds Web Audio.
    await page.open(base + "?report=1", {
      beforeLoad: "delete BaseAudioContext.prototype.audioWorklet; delete window.AudioWorkletNode;" });
    let r = await waitFor(page, "the menu", (r) => r.scene === 1, 30);
    // A touch above the picture unlocks the sound and presses nothing.
    await page.tap(195, r.page.pictureY / 4);
    r = await waitFor(page, "the sound to run", (r) => r.page.audioRunning, 10);
    if (r.page.audioNode !== "scriptProcessor") throw new Error(`the sound ran through ${r.page.audioNode}`);
    r = await waitFor(page, "the menu's music", (r) => r.page.audioPeak > 0.01, 10);
  });

  await test("a picture of the board shows the tiles where the report says", async () => {
    const page = await browser.newPage();
    await page.open(base + "?song=twinkle&report=1&seed=3&autoplay=1");
    await waitFor(page, "tiles on the board", (r) => (r.tiles || []).some((t) => !t.pressed && t.screenY > 200 && t.screenY < r.page.pictureHeight - 200), 30);
    // A frozen moment: the picture and the report of the same frame.
    await page.evaluate("TolvekPage.freeze = true");
    await sleep(100);
    const r = await report(page);
    const png = pngPixels(await page.screenshot());
    const tiles = r.tiles.filter((t) => !t.pressed && t.screenY > 100 && t.screenY < r.page.pictureHeight - 100);
    if (!tiles.length) throw new Error("no unpressed tile on the board");
    for (const t of tiles) {
      const [x, y] = cssPoint(r, t.screenX, t.screenY);
      const [red, green, blue] = png.at(Math.round(x * 2), Math.round(y * 2));
      if (red + green + blue > 200) throw new Error(`tile ${t.index} at (${x}, ${y}) is drawn ${[red, green, blue]}, not dark`);
    }
    await page.evaluate("TolvekPage.freeze = false");
  });
} finally {
  await browser.close();
  server.close();
}

console.log("figures: " + JSON.stringify(figures));
process.exit(results.every(Boolean) ? 0 : 1);
