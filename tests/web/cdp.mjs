// A small client of Chromium's DevTools protocol: starts a headless Chromium on a fresh profile,
// opens pages and sends them commands. The protocol runs over the pipes Chromium is given
// (--remote-debugging-pipe: commands on its descriptor 3, answers on 4, each message ending in a
// NUL), so nothing is listening on a port and no WebSocket library is needed.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// TOLVEK_CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.TOLVEK_CHROMIUM) return process.env.TOLVEK_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch { /* next */ }
    }
  }
  throw new Error("no chromium on PATH (install the chromium package, or set TOLVEK_CHROMIUM)");
}

export class Browser {
  static async launch({ profile } = {}) {
    const dir = profile || mkdtempSync(join(tmpdir(), "tolvek-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--autoplay-policy=no-user-gesture-required", "--remote-debugging-pipe",
                  `--user-data-dir=${dir}`, "about:blank"];
    // Chromium will not start as root with its sandbox.
    if (process.getuid?.() === 0) args.unshift("--no-sandbox");
    const child = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const b = new Browser(child, dir, !profile);
    let stderr = "";
    child.stderr.on("data", (chunk) => { stderr = (stderr + chunk).slice(-4000); });
    child.on("exit", (code) => {
      for (const { reject } of b.waiting.values()) reject(new Error(`chromium exited (${code}): ${stderr}`));
      b.waiting.clear();
    });
    let pending = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end; (end = pending.indexOf(0)) >= 0; pending = pending.subarray(end + 1))
        b.receive(JSON.parse(pending.subarray(0, end).toString("utf8")));
    });
    await b.send("Browser.getVersion");
    return b;
  }

  constructor(child, dir, ownDir) {
    this.child = child; this.dir = dir; this.ownDir = ownDir;
    this.next = 1; this.waiting = new Map(); this.listeners = [];
  }

  receive(msg) {
    if (msg.id && this.waiting.has(msg.id)) {
      const { resolve, reject } = this.waiting.get(msg.id);
      this.waiting.delete(msg.id);
      if (msg.error) reject(new Error(msg.error.message)); else resolve(msg.result);
    } else if (msg.method) {
      for (const l of this.listeners) l(msg);
    }
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    this.child.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    try { await this.send("Browser.close"); } catch { /* gone already */ }
    this.child.stdio[3].end();
    await new Promise((r) => { if (this.child.exitCode !== null) r(); else this.child.on("exit", r); });
    if (this.ownDir) rmSync(this.dir, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId) { this.browser = browser; this.sessionId = sessionId; this.logs = []; }
  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // beforeLoad: a script run in the page before any of its own (to take a browser's feature away).
  async open(url, { width = 390, height = 844, scale = 2, beforeLoad } = {}) {
    await this.send("Page.enable");
    if (beforeLoad) await this.send("Page.addScriptToEvaluateOnNewDocument", { source: beforeLoad });
    // The page in front: a page behind another is hidden, and a hidden game pauses.
    await this.send("Page.bringToFront");
    await this.send("Runtime.enable");
    this.browser.listeners.push((msg) => {
      if (msg.sessionId === this.sessionId && msg.method === "Runtime.consoleAPICalled")
        this.logs.push(msg.params.args.map((a) => a.value).join(" "));
    });
    await this.send("Emulation.setDeviceMetricsOverride",
                    { width, height, deviceScaleFactor: scale, mobile: true });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await this.send("Page.navigate", { url });
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || "evaluate failed");
    return r.result.value;
  }

  async touch(type, points) {
    await this.send("Input.dispatchTouchEvent",
                    { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  }

  async tap(x, y) {
    await this.touch("touchStart", [[x, y]]);
    await this.touch("touchEnd", []);
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}
