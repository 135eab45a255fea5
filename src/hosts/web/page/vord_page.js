// The page around VORD's canvas: the frames the program presents, the keys it
// reads, the bell, the waits in which it hands control back to the browser,
// and the end of the program. The program's host (web_host.cpp) calls
// Module.vordPage; everything else here is the page's own.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const screenText = document.getElementById('screen-text');
  const context = canvas.getContext('2d', { alpha: false });
  const kFrameWidth = 640;
  const kFrameHeight = 480;
  const kFlashMs = 150;
  // Keys the browser keeps for itself as well (help, find, reload, full
  // screen, developer tools): the program gets them, the browser acts on them.
  const kBrowserKeys = new Set(['F1', 'F3', 'F5', 'F6', 'F7', 'F11', 'F12']);

  let image = null;
  let sendKey = null;       // set by the host when it starts
  const pendingKeys = [];   // keys typed before the host started
  let wake = null;          // ends the current wait
  let ended = false;
  let audio = null;
  let bellBuffer = null;
  const yieldChannel = new MessageChannel();
  const yieldResolvers = [];
  yieldChannel.port1.onmessage = () => { const resolve = yieldResolvers.shift(); if (resolve) resolve(); };

  // What the benchmark and the tests read.
  const stats = {
    frames: 0, bells: 0, tones: 0, flashes: 0, firstFrameMs: null, keyToFrameMs: [], lastKeyMs: null,
  };

  // The largest whole-number scale of the 640 x 480 frame that fits the
  // window, in device pixels, so every screen pixel is a square of them.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const spareCssPx = 40;
    const scale = Math.max(1, Math.floor(Math.min(
      (window.innerWidth - spareCssPx) * ratio / kFrameWidth,
      (window.innerHeight - spareCssPx * 2) * ratio / kFrameHeight)));
    canvas.style.width = (kFrameWidth * scale / ratio) + 'px';
    canvas.style.height = (kFrameHeight * scale / ratio) + 'px';
    canvas.dataset.scale = String(scale);
  }

  function showStatus(text, offerRestart) {
    status.textContent = text;
    status.hidden = false;
    if (offerRestart) {
      const again = document.createElement('button');
      again.id = 'again';
      again.textContent = 'Start again';
      again.addEventListener('click', () => window.location.reload());
      status.appendChild(again);
      again.focus();
    }
  }

  function flash() {
    canvas.classList.add('flash');
    setTimeout(() => canvas.classList.remove('flash'), kFlashMs);
  }

  // Web Audio may start only from a user's action: the first key press.
  function wakeAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    try {
      if (!audio) audio = new AudioContextClass();
      if (audio.state === 'suspended') audio.resume();
    } catch (error) {
      audio = null;
    }
  }

  function onKeyDown(event) {
    if (ended) return;
    // Shortcuts with Ctrl, Alt or Meta stay the browser's; AltGr still types.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return;
    if (!kBrowserKeys.has(event.key)) event.preventDefault();
    wakeAudio();
    stats.lastKeyMs = performance.now();
    if (sendKey) {
      sendKey(event.key);
    } else {
      pendingKeys.push(event.key);
    }
    if (wake) wake();
  }

  const page = {
    stats: stats,

    // The host is running: from now on keys go straight to it.
    attach(send) {
      sendKey = send;
      for (const key of pendingKeys.splice(0)) sendKey(key);
    },

    // One frame: `rgba` holds width x height pixels, of which those in
    // `dirty` changed; `text` (or null when only the cursor changed) the
    // screen's rows as text.
    present(rgba, width, height, text, dirty) {
      if (!image || image.width !== width || image.height !== height) {
        image = context.createImageData(width, height);
        dirty = { x: 0, y: 0, width: width, height: height };
      }
      for (let y = dirty.y; y < dirty.y + dirty.height; ++y) {
        const start = (y * width + dirty.x) * 4;
        image.data.set(rgba.subarray(start, start + dirty.width * 4), start);
      }
      context.putImageData(image, 0, 0, dirty.x, dirty.y, dirty.width, dirty.height);
      if (text !== null) screenText.textContent = text;
      const now = performance.now();
      if (stats.firstFrameMs === null) {
        stats.firstFrameMs = now;
        status.hidden = true;
      }
      if (stats.lastKeyMs !== null) {
        stats.keyToFrameMs.push(now - stats.lastKeyMs);
        stats.lastKeyMs = null;
      }
      stats.frames += 1;
      canvas.dataset.frames = String(stats.frames);
    },

    // Resolves when a key arrives or after timeoutMs; with 0 at once, but
    // only after the browser had its turn (painting, events).
    wait(timeoutMs) {
      if (timeoutMs <= 0) {
        return new Promise((resolve) => { yieldResolvers.push(resolve); yieldChannel.port2.postMessage(0); });
      }
      return new Promise((resolve) => {
        const timer = setTimeout(finish, timeoutMs);
        function finish() { clearTimeout(timer); wake = null; resolve(); }
        wake = finish;
      });
    },

    // The bell: `samples` is the tone as signed 16-bit samples.
    bell(samples, sampleRateHz) {
      stats.bells += 1;
      canvas.dataset.bells = String(stats.bells);
      if (!audio || audio.state !== 'running') {
        stats.flashes += 1;
        flash();
        return;
      }
      stats.tones += 1;
      if (!bellBuffer) {
        bellBuffer = audio.createBuffer(1, samples.length, sampleRateHz);
        const channel = bellBuffer.getChannelData(0);
        for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
      }
      const source = audio.createBufferSource();
      source.buffer = bellBuffer;
      source.connect(audio.destination);
      source.start();
    },

    // The program cleared its screen as it ended; the page shows that, and
    // says so below it.
    ended(exitStatus) {
      ended = true;
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      screenText.textContent = '';
      document.body.dataset.ended = String(exitStatus);
      showStatus('VORD has ended.', true);
    },

    failed(message) {
      ended = true;
      document.body.dataset.failed = message;
      showStatus(message, true);
    },
  };

  window.Module = {
    vordPage: page,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => {
      ended = true;
      document.body.dataset.failed = String(what);
      showStatus('VORD stopped on an error: ' + what, true);
    },
    setStatus: () => {},
  };
  window.vordPage = page;

  fitCanvas();
  window.addEventListener('resize', fitCanvas);
  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('pointerdown', () => canvas.focus());
  canvas.focus();
})();
