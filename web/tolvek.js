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
  // A script processor of 256 frames pulls the game's mix on the page's thread: the smallest
  // buffer Web Audio allows it, without the threads an audio worklet would need.
  function startAudio() {
    if (audio) {
      if (audio.state !== "running") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: Module._tolvek_sample_rate(), latencyHint: "interactive" });
    } catch (e) {
      audio = new Context({ latencyHint: "interactive" });
    }
    const frames = 256;
    const node = audio.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (event) {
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
    node.connect(audio.destination);
    page.audioNode = node;
    const said = function () { Module._tolvek_audio_running(audio.state === "running" ? 1 : 0); };
    audio.onstatechange = said;
    audio.resume().then(said, said);
    page.audio = audio;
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
    ctx = canvas.getContext("2d", { alpha: false });
    try {
      await Promise.all([document.fonts.load('24px "DejaVu Sans"'),
                         document.fonts.load('bold 24px "DejaVu Sans"')]);
    } catch (e) { /* the fallback font draws */ }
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
