// The page's mix on Web Audio's own thread. The worklet cannot share the game's memory (no
// SharedArrayBuffer without cross-origin isolation), so it runs a mixer of its own: a small
// WebAssembly module (web/worklet/far_mixer.cpp, the engine's mixer and the far side of its link)
// made from bytes the page posts, since a worklet cannot fetch. The page posts clips and commands
// (a press's at once, from its handler); each 128-frame quantum is rendered here; what started,
// ended and how far every voice has got goes back, with the time of the render that started it.
class TolvekMixer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.far = null;
    this.started = false;
    this.quanta = 0;
    this.peak = 0;
    this.heap = null;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  // The module's few imports: its log lines go to the console, nothing else is used.
  imports() {
    const self = this;
    let line = "";
    // No TextDecoder in a worklet: the bytes as UTF-8 by hand.
    const text = function (bytes) {
      let s = "";
      for (const b of bytes) s += String.fromCharCode(b);
      try { return decodeURIComponent(escape(s)); } catch (e) { return s; }
    };
    return {
      env: { emscripten_notify_memory_growth: function () { self.heap = null; } },
      wasi_snapshot_preview1: {
        fd_write: function (fd, iov, count, written) {
          const memory = self.far.memory.buffer, words = new Uint32Array(memory);
          let n = 0;
          for (let k = 0; k < count; ++k) {
            const at = words[(iov >> 2) + 2 * k], length = words[(iov >> 2) + 2 * k + 1];
            line += text(new Uint8Array(memory, at, length));
            n += length;
          }
          for (let end; (end = line.indexOf("\n")) >= 0; line = line.slice(end + 1))
            console.warn("audio worklet: " + line.slice(0, end));
          new Uint32Array(memory)[written >> 2] = n;
          return 0;
        },
        fd_close: function () { return 0; },
        fd_seek: function () { return 0; },
        proc_exit: function () {},
      },
    };
  }

  async load(bytes) {
    try {
      const { instance } = await WebAssembly.instantiate(bytes, this.imports());
      this.far = instance.exports;
      this.far._initialize();
      this.port.postMessage({ ready: true });
    } catch (e) {
      this.port.postMessage({ failed: String(e) });
    }
  }

  views() {
    if (!this.heap || this.heap.f32.buffer !== this.far.memory.buffer) {
      const b = this.far.memory.buffer;
      this.heap = { f32: new Float32Array(b), f64: new Float64Array(b), i16: new Int16Array(b) };
    }
    return this.heap;
  }

  receive(m) {
    if (m.wasm) { this.load(m.wasm); return; }
    const far = this.far;
    if (!far) return;
    if (m.start !== undefined) {
      far.far_start(m.rate, m.start);
      this.started = true;
    }
    for (const c of m.clips || []) {
      const at = far.far_clip(c.id, c.rate, c.channels, c.frames, c.pcm16 ? 1 : 0);
      if (!at) continue;
      const h = this.views();
      if (c.pcm16) h.i16.set(new Int16Array(c.data), at >> 1);
      else h.f32.set(new Float32Array(c.data), at >> 2);
    }
    if (m.commands && m.commands.length) {
      const at = far.far_commands(m.commands.length);
      this.views().f64.set(m.commands, at >> 3);
      far.far_apply();
    }
    for (const id of m.forget || []) far.far_forget(id);
  }

  process(inputs, outputs) {
    if (!this.started) return true;
    // When this quantum is rendered, as wall-clock milliseconds (the worklet has no
    // performance.now()); the page maps it to its own clock.
    const renderedAt = Date.now();
    const far = this.far;
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    const n = left.length;
    const at = far.far_render(n) >> 2;
    const mix = this.views().f32;
    for (let k = 0; k < n; ++k) {
      left[k] = mix[at + 2 * k];
      right[k] = mix[at + 2 * k + 1];
    }
    const news = far.far_publish() !== 0;
    const words = far.far_publication_words();
    const from = far.far_publication() >> 3;
    const f64 = this.views().f64;
    this.peak = Math.max(this.peak, f64[from + 1]);
    // A start or an end at once; otherwise the positions every eight quanta (21 ms).
    if (news || ++this.quanta % 8 === 0) {
      const out = f64.slice(from, from + words);
      out[1] = this.peak;
      this.peak = 0;
      this.port.postMessage({ words: out, renderedAt: renderedAt, frame: currentFrame }, [out.buffer]);
    }
    return true;
  }
}

registerProcessor("tolvek-mixer", TolvekMixer);
