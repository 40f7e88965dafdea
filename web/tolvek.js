// The page's side of the game (loaded before the compiled game, in its scope): the canvas and
// what it draws, the touches, mouse and keys, Web Audio, the decoding of the piano's samples, the
// loading bar and the report. The game calls TolvekPage.draw and TolvekPage.report; the page calls
// the game's exported functions (Module._tolvek_*).
var TolvekPage = (function () {
  "use strict";
  const page = {};
  let canvas = null, ctx = null, dpr = 1;
  let audio = null;

  // ---- drawing ------------------------------------------------------------------------------
  const kClear = 0, kClip = 1, kRect = 2, kPath = 3, kText = 4, kColour = 5;
  const kLineSkip = 1.164;  // DejaVu Sans: line height over font size
  let fill = "";
  let textsPtr = 0;
  const fontReady = { regular: false, bold: false };

  function wrap(text, width) {
    const lines = [];
    for (const paragraph of text.split("\n")) {
      const words = paragraph.split(" ");
      let line = "";
      for (const word of words) {
        const next = line ? line + " " + word : word;
        if (line && ctx.measureText(next).width > width) {
          lines.push(line);
          line = word;
        } else {
          line = next;
        }
      }
      lines.push(line);
    }
    return lines;
  }

  function drawText(c, i) {
    const x = c[i], y = c[i + 1], w = c[i + 2], h = c[i + 3], size = c[i + 4];
    const align = c[i + 5], bold = c[i + 6] !== 0, offset = c[i + 7], length = c[i + 8];
    const text = UTF8ToString(textsPtr + offset, length);
    ctx.font = (bold ? "bold " : "") + size.toFixed(2) + 'px "DejaVu Sans", sans-serif';
    const lines = wrap(text, Math.max(1, w));
    const lh = size * kLineSkip, block = lines.length * lh;
    const hAlign = align % 3, vAlign = Math.floor(align / 3);
    let top = vAlign === 0 ? y : vAlign === 1 ? y + (h - block) / 2 : y + h - block;
    ctx.textAlign = hAlign === 0 ? "left" : hAlign === 1 ? "center" : "right";
    ctx.textBaseline = "middle";
    const tx = hAlign === 0 ? x : hAlign === 1 ? x + w / 2 : x + w;
    for (const line of lines) {
      ctx.fillText(line, tx, top + lh / 2);
      top += lh;
    }
  }

  page.draw = function (c, texts) {
    if (!ctx) return;
    textsPtr = texts;
    fill = "";
    ctx.save();
    let clipped = false;
    let i = 0;
    while (i < c.length) {
      switch (c[i]) {
        case kClear: {
          ctx.fillStyle = "#000";
          ctx.fillRect(0, 0, c[i + 9], c[i + 10]);
          ctx.fillStyle = "rgb(" + c[i + 1] + "," + c[i + 2] + "," + c[i + 3] + ")";
          ctx.fillRect(c[i + 5], c[i + 6], c[i + 7], c[i + 8]);
          // Nothing of the game is drawn outside its picture, as on the desktop.
          ctx.beginPath();
          ctx.rect(c[i + 5], c[i + 6], c[i + 7], c[i + 8]);
          ctx.clip();
          i += 11;
          break;
        }
        case kClip:
          if (clipped) { ctx.restore(); fill = ""; clipped = false; }
          if (c[i + 1] !== 0) {
            ctx.save();
            ctx.beginPath();
            ctx.rect(c[i + 2], c[i + 3], c[i + 4], c[i + 5]);
            ctx.clip();
            clipped = true;
          }
          i += 6;
          break;
        case kColour: {
          const style = "rgba(" + c[i + 1] + "," + c[i + 2] + "," + c[i + 3] + "," + c[i + 4] + ")";
          if (style !== fill) { ctx.fillStyle = style; fill = style; }
          i += 5;
          break;
        }
        case kRect:
          ctx.fillRect(c[i + 1], c[i + 2], c[i + 3], c[i + 4]);
          i += 5;
          break;
        case kPath: {
          const n = c[i + 1];
          let k = i + 2;
          ctx.beginPath();
          for (let t = 0; t < n; t += 3, k += 6) {
            ctx.moveTo(c[k], c[k + 1]);
            ctx.lineTo(c[k + 2], c[k + 3]);
            ctx.lineTo(c[k + 4], c[k + 5]);
            ctx.closePath();
          }
          ctx.fill();
          i = k;
          break;
        }
        case kText:
          drawText(c, i + 1);
          i += 10;
          break;
        default:
          i = c.length;  // a command this page does not know: the rest of the frame is lost
      }
    }
    if (clipped) ctx.restore();
    ctx.restore();
  };

  page.reportNow = function () { return UTF8ToString(Module._tolvek_report_now()); };

  page.report = function (text) {
    const pre = document.getElementById("report");
    if (pre) pre.textContent = text;
  };

  // ---- the canvas and its size ----------------------------------------------------------------
  function resize() {
    dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    Module._tolvek_resize(w, h);
  }

  function canvasPoint(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    return [(clientX - r.left) * dpr, (clientY - r.top) * dpr];
  }

  // ---- sound ----------------------------------------------------------------------------------
  // The mix is rendered on Web Audio's own thread by an audio worklet with a mixer of its own
  // (web/mixer_worklet.js); the game's mixer on this thread is carried to it (engine/mixer_link.h)
  // once the worklet has made its module and the context runs. Where there is no audio worklet (a
  // page that is not a secure context: plain http from another machine) a script processor of
  // 256 frames pulls the game's mix on this thread instead.
  const kNodeNone = 0, kNodeScript = 1, kNodeWorklet = 2;
  let node = kNodeNone, worklet = null, workletReady = false, carried = false;
  let pending = { clips: [], transfer: [] };

  // The context's state, and the moment to carry the game's mixer to the worklet: its module
  // made and the context running. Until then the page's frames keep the mix moving unheard.
  function said() {
    if (!audio) return;
    const running = audio.state === "running";
    if (node === kNodeWorklet && running && workletReady && !carried) {
      carried = true;
      worklet.port.postMessage({ start: Module._tolvek_audio_carry(), rate: Module._tolvek_sample_rate() });
      Module._tolvek_audio_flush();
      Module._tolvek_audio_node(kNodeWorklet);
    }
    Module._tolvek_audio_running(running && (node === kNodeScript || carried) ? 1 : 0);
  }

  function startScriptProcessor() {
    const frames = 256;
    const processor = audio.createScriptProcessor(frames, 0, 2);
    processor.onaudioprocess = function (event) {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      const n = left.length;
      const at = Module._tolvek_audio_render(n) >> 2;
      const mix = HEAPF32;
      for (let k = 0; k < n; ++k) {
        left[k] = mix[at + 2 * k];
        right[k] = mix[at + 2 * k + 1];
      }
    };
    processor.connect(audio.destination);
    page.audioNode = processor;
    node = kNodeScript;
    Module._tolvek_audio_node(kNodeScript);
    said();
  }

  // Until it is ready the frames keep the mix moving unheard; if it fails, the script processor.
  function startWorklet() {
    const fallBack = function (why) {
      console.warn("The audio worklet could not start (" + why + "): the sound plays through a " +
                   "script processor instead, a little later after each press.");
      if (worklet) worklet.disconnect();
      worklet = null;
      startScriptProcessor();
    };
    audio.audioWorklet.addModule("mixer_worklet.js").then(function () {
      worklet = new AudioWorkletNode(audio, "tolvek-mixer",
                                     { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
      worklet.port.onmessage = function (event) {
        const m = event.data;
        if (m.ready) { workletReady = true; said(); return; }
        if (m.failed) { if (!carried) fallBack(m.failed); return; }
        if (!m.words) return;
        const arrived = performance.now();
        const at = Module._tolvek_audio_publication(m.words.length) >> 3;
        HEAPF64.set(m.words, at);
        Module._tolvek_audio_published(m.renderedAt - wallClockOffset(arrived), arrived);
      };
      worklet.connect(audio.destination);
      page.audioNode = worklet;
      node = kNodeWorklet;
      const bytes = page.mixerModule;
      page.mixerModule = null;
      worklet.port.postMessage({ wasm: bytes }, [bytes]);
    }).catch(function (e) { fallBack(e && e.message ? e.message : String(e)); });
  }

  // The worklet has only the wall clock (Date.now(), whole milliseconds); the page maps it to its
  // own by the mean of Date.now() - performance.now(), taken at each message: the mean cancels
  // the rounding down of both clocks' readings, and follows the wall clock if it is slewed.
  let clockSamples = 0, clockOffset = 0;
  function wallClockOffset(now) {
    const offset = Date.now() - now;
    clockSamples = Math.min(clockSamples + 1, 1000);
    clockOffset += (offset - clockOffset) / clockSamples;
    return clockOffset;
  }

  // What the game's mixer asks of the worklet's: the clips it has not had yet (their samples
  // copied out of the game's memory and handed over), then the commands and the clips let go.
  page.workletClip = function (id, rate, channels, frames, pcm16, at) {
    const count = frames * channels;
    const data = pcm16 ? HEAP16.slice(at >> 1, (at >> 1) + count) : HEAPF32.slice(at >> 2, (at >> 2) + count);
    pending.clips.push({ id: id, rate: rate, channels: channels, frames: frames, pcm16: pcm16 !== 0, data: data.buffer });
    pending.transfer.push(data.buffer);
  };
  page.workletSend = function (commandsAt, commandWords, forgetAt, forgetCount) {
    const commands = HEAPF64.slice(commandsAt >> 3, (commandsAt >> 3) + commandWords);
    const forget = Array.from(HEAPU32.subarray(forgetAt >> 2, (forgetAt >> 2) + forgetCount));
    pending.transfer.push(commands.buffer);
    if (worklet) worklet.port.postMessage({ clips: pending.clips, commands: commands, forget: forget }, pending.transfer);
    pending = { clips: [], transfer: [] };
  };

  function startAudio() {
    if (audio) {
      if (audio.state !== "running") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    // The worklet renders off this thread, each quantum in a few microseconds: it asks for the
    // device's shortest buffer (latency 0: Chromium then renders every 128 frames, not every
    // 480 as for "interactive"). The script processor, on this thread, keeps the usual one.
    const worklets = !!page.mixerModule && typeof AudioWorkletNode !== "undefined";
    const latencyHint = worklets ? 0 : "interactive";
    try {
      audio = new Context({ sampleRate: Module._tolvek_sample_rate(), latencyHint: latencyHint });
    } catch (e) {
      audio = new Context({ latencyHint: latencyHint });
    }
    audio.onstatechange = said;
    audio.resume().then(said, said);
    page.audio = audio;
    if (worklets && audio.audioWorklet) startWorklet();
    else startScriptProcessor();
  }

  // ---- input ----------------------------------------------------------------------------------
  const keyColumn = { KeyD: 0, KeyF: 1, KeyJ: 2, KeyK: 3, Space: 4, Escape: 5 };

  function listen() {
    const touch = function (kind) {
      return function (event) {
        event.preventDefault();
        if (kind === 0) startAudio();
        for (const t of event.changedTouches) {
          const [x, y] = canvasPoint(t.clientX, t.clientY);
          Module._tolvek_pointer(kind, t.identifier & 0x7fffffff, x, y, event.timeStamp);
        }
      };
    };
    const opts = { passive: false };
    canvas.addEventListener("touchstart", touch(0), opts);
    canvas.addEventListener("touchmove", touch(1), opts);
    canvas.addEventListener("touchend", touch(2), opts);
    canvas.addEventListener("touchcancel", touch(3), opts);
    const mouse = function (kind) {
      return function (event) {
        if (event.button !== undefined && event.button !== 0 && kind !== 1) return;
        if (kind === 0) startAudio();
        const [x, y] = canvasPoint(event.clientX, event.clientY);
        Module._tolvek_pointer(kind, -1, x, y, event.timeStamp);
      };
    };
    canvas.addEventListener("mousedown", mouse(0));
    window.addEventListener("mousemove", mouse(1));
    window.addEventListener("mouseup", mouse(2));
    window.addEventListener("keydown", function (event) {
      const which = keyColumn[event.code];
      if (which === undefined) return;
      event.preventDefault();
      startAudio();
      if (!event.repeat) Module._tolvek_key(which, 1, event.timeStamp);
    });
    window.addEventListener("keyup", function (event) {
      const which = keyColumn[event.code];
      if (which === undefined) return;
      event.preventDefault();
      Module._tolvek_key(which, 0, event.timeStamp);
    });
    document.addEventListener("visibilitychange", function () {
      Module._tolvek_visibility(document.hidden ? 0 : 1, performance.now());
    });
    window.addEventListener("resize", resize);
    // No zoom by a double tap or a pinch, no menu by a long press.
    document.addEventListener("gesturestart", function (e) { e.preventDefault(); });
    canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  }

  // ---- the piano's samples --------------------------------------------------------------------
  // The samples are shipped compressed (FLAC); the browser decodes them, and the game reads them
  // as 16-bit PCM WAV at the same paths. Decoding at the samples' own rate changes no sample.
  function wavBytes(buffer) {
    const channels = buffer.numberOfChannels, frames = buffer.length;
    const out = new DataView(new ArrayBuffer(44 + frames * channels * 2));
    const text = function (at, s) { for (let k = 0; k < s.length; ++k) out.setUint8(at + k, s.charCodeAt(k)); };
    text(0, "RIFF");
    out.setUint32(4, 36 + frames * channels * 2, true);
    text(8, "WAVEfmt ");
    out.setUint32(16, 16, true);
    out.setUint16(20, 1, true);
    out.setUint16(22, channels, true);
    out.setUint32(24, buffer.sampleRate, true);
    out.setUint32(28, buffer.sampleRate * channels * 2, true);
    out.setUint16(32, channels * 2, true);
    out.setUint16(34, 16, true);
    text(36, "data");
    out.setUint32(40, frames * channels * 2, true);
    const data = [];
    for (let ch = 0; ch < channels; ++ch) data.push(buffer.getChannelData(ch));
    let at = 44;
    for (let f = 0; f < frames; ++f)
      for (let ch = 0; ch < channels; ++ch, at += 2)
        out.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(data[ch][f] * 32768))), true);
    return new Uint8Array(out.buffer);
  }

  function flacFiles(dir, out) {
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name;
      if (FS.isDir(FS.stat(path).mode)) flacFiles(path, out);
      else if (name.endsWith(".flac")) out.push(path);
    }
    return out;
  }

  async function decodeSamples(progress) {
    const files = flacFiles("/assets", []);
    let done = 0;
    const rateOf = function (bytes) {
      // STREAMINFO: the sample rate is 20 bits at byte 18 of the first block.
      return (bytes[18] << 12) | (bytes[19] << 4) | (bytes[20] >> 4);
    };
    await Promise.all(files.map(async function (path) {
      const bytes = FS.readFile(path);
      const rate = rateOf(bytes) || 48000;
      const context = new OfflineAudioContext(1, 1, rate);
      const decoded = await context.decodeAudioData(bytes.slice().buffer);
      FS.writeFile(path, wavBytes(decoded));
      progress(++done / files.length);
    }));
  }

  // ---- start-up -------------------------------------------------------------------------------
  function bar(share, text) {
    const fillEl = document.getElementById("loading-fill");
    const label = document.getElementById("loading-text");
    if (fillEl) fillEl.style.width = Math.round(share * 100) + "%";
    if (label && text) label.textContent = text;
  }

  page.status = function (text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
    if (m) bar(0.8 * Number(m[1]) / Math.max(1, Number(m[2])), "Loading the piano…");
  };

  page.start = async function () {
    canvas = document.getElementById("canvas");
    // Desynchronized: the canvas goes to the screen without waiting for the page's compositing,
    // which (drawn anew every frame at the device's pixels) held each touch back by a frame.
    ctx = canvas.getContext("2d", { alpha: false, desynchronized: true });
    try {
      await Promise.all([document.fonts.load('24px "DejaVu Sans"'),
                         document.fonts.load('bold 24px "DejaVu Sans"')]);
    } catch (e) { /* the fallback font draws */ }
    // The worklet's mixer, fetched now: the first touch must not wait for it.
    try {
      const response = await fetch("tolvek-mixer.wasm");
      if (response.ok) page.mixerModule = await response.arrayBuffer();
    } catch (e) { /* the script processor plays */ }
    bar(0.8, "Tuning the piano…");
    await decodeSamples(function (share) { bar(0.8 + 0.2 * share); });
    document.getElementById("loading").remove();
    listen();
    resize();
    page.startedAt = performance.now();
    callMain([]);
    page.started = true;
    if (document.hidden) Module._tolvek_visibility(0, performance.now());
  };

  return page;
})();

var Module = Module || {};
Module.noInitialRun = true;
Module.canvas = null;
Module.setStatus = TolvekPage.status;
Module.onRuntimeInitialized = function () { TolvekPage.start(); };
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
