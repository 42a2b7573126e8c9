// The app's two audio worklet processors, running on the browser's audio thread:
//  jr-out: plays the blocks of mixed frames (44,100 Hz interleaved stereo) the page posts to it
//          and reports the frames heard, so the page mixes ahead only as far as it must;
//  jr-mic: hands the microphone's samples to the page in blocks of 2048 (mono).
// Neither touches the app: they only move samples between the page and the sound card.
class JrOut extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];  // Float32Array blocks
    this.pos = 0;     // frame read position in queue[0] (fractional when resampling)
    this.step = 44100 / sampleRate;
    this.heard = 0;
    this.unreported = 0;
    this.underruns = 0;
    this.dry = false;
    this.quiet = false;
    this.level = 0;  // the loudest sample since the last report
    this.port.onmessage = (e) => {
      if (e.data && e.data.block) { this.queue.push(e.data.block); this.quiet = false; }
      if (e.data && e.data.quiet) this.quiet = true;  // the page lets it run dry on purpose
      if (e.data && e.data.clear) { this.queue = []; this.pos = 0; }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    let taken = 0;
    let i = 0;
    // At the context's own rate (the usual case) whole runs of a block are copied as they are.
    if (this.step === 1) {
      let level = this.level;
      while (i < n && this.queue.length) {
        const b = this.queue[0];
        const frames = b.length / 2;
        if (this.pos >= frames) { this.pos -= frames; this.queue.shift(); continue; }
        const run = Math.min(n - i, frames - this.pos);
        for (let k = 0, f = 2 * this.pos; k < run; ++k, f += 2) {
          const l = b[f], r = b[f + 1];
          left[i + k] = l;
          right[i + k] = r;
          const loud = Math.max(l < 0 ? -l : l, r < 0 ? -r : r);
          if (loud > level) level = loud;
        }
        i += run;
        this.pos += run;
        taken += run;
        this.dry = false;
      }
      this.level = level;
    }
    for (; i < n; ++i) {
      while (this.queue.length && this.pos >= this.queue[0].length / 2) {
        this.pos -= this.queue[0].length / 2;
        this.queue.shift();
      }
      if (!this.queue.length) {
        left[i] = 0; right[i] = 0;
        if (!this.dry && this.heard > 0 && !this.quiet) { this.underruns++; }
        this.dry = true;
        continue;
      }
      const b = this.queue[0];
      const f = Math.floor(this.pos);
      left[i] = b[2 * f];
      right[i] = b[2 * f + 1];
      const loud = Math.abs(left[i]) > Math.abs(right[i]) ? Math.abs(left[i]) : Math.abs(right[i]);
      if (loud > this.level) this.level = loud;
      this.pos += this.step;
      taken += this.step;
      this.dry = false;
    }
    this.unreported += taken;
    // A report every 2048 frames (46 ms), the page's block: each one wakes the page's thread.
    if (this.unreported >= 2048 || (taken === 0 && this.unreported > 0)) {
      const whole = Math.floor(this.unreported);
      this.unreported -= whole;
      this.heard += whole;
      this.port.postMessage({ heard: this.heard, underruns: this.underruns, level: this.level });
      this.level = 0;
    }
    return true;
  }
}
registerProcessor('jr-out', JrOut);

class JrMic extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(2048);
    this.fill = 0;
  }
  process(inputs) {
    const input = inputs[0];
    if (!input || !input.length) return true;
    const ch = input[0];
    for (let i = 0; i < ch.length; ++i) {
      this.block[this.fill++] = ch[i];
      if (this.fill === this.block.length) {
        this.port.postMessage({ samples: this.block }, [this.block.buffer]);
        this.block = new Float32Array(2048);
        this.fill = 0;
      }
    }
    return true;
  }
}
registerProcessor('jr-mic', JrMic);
