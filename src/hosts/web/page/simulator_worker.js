// The workbench's simulations, off the page's thread: ngspice (built for the
// browser from Debian's source) behind the program's own simulator, with the
// sound method. Each message is an answer line; the replies are vord-batch's
// JSON lines for it, first the classic design simulated, then the sound
// design, each with its plots and its bench files (name to text), the sound
// design of two stages with its chain's schematic. Lines that
// a later one overtook while a run went on are dropped. A message with
// `report` ("classic" or "sound") asks for vord-report's page of its line
// by that method, made once the line in hand is done; one for a line a later
// line overtook is answered {skipped: true}.
'use strict';

importScripts('vord_simulator.js');

const ready = VordSimulator({ print: () => {}, printErr: () => {} }).then((module) => {
  const failure = module.ccall('vord_simulator_start', 'string', [], []);
  if (failure) throw new Error(failure);
  return {
    classic: module.cwrap('vord_simulator_classic', 'string', ['string']),
    sound: module.cwrap('vord_simulator_sound', 'string', ['string']),
    report: module.cwrap('vord_simulator_report', 'string', ['string', 'string']),
  };
});

let pending = null;
let newestLine = -1;
const reports = [];
let running = false;

// Lets the messages that came in meanwhile arrive.
function turn() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

async function drain() {
  if (running) return;
  running = true;
  try {
    const calls = await ready;
    while (pending !== null || reports.length > 0) {
      if (pending === null) {
        const job = reports.shift();
        if (job.id < newestLine) {
          self.postMessage({ id: job.id, kind: 'report', method: job.report, skipped: true });
          continue;
        }
        const made = JSON.parse(calls.report(job.line, job.report));
        self.postMessage({ id: job.id, kind: 'report', method: job.report, line: job.line, ...made });
        await turn();
        continue;
      }
      const job = pending;
      pending = null;
      let started = performance.now();
      const classic = JSON.parse(calls.classic(job.line));
      self.postMessage({ id: job.id, kind: 'classic', line: job.line, outcome: classic.outcome,
                         plots: classic.plots, bench: classic.bench, ms: performance.now() - started });
      await turn();
      if (pending !== null) continue;  // the sound design of this line is no longer wanted
      started = performance.now();
      const sound = JSON.parse(calls.sound(job.line));
      self.postMessage({ id: job.id, kind: 'sound', line: job.line, outcome: sound.outcome,
                         plots: sound.plots, bench: sound.bench, stages: sound.stages,
                         ms: performance.now() - started });
      await turn();
    }
  } catch (error) {
    self.postMessage({ id: -1, kind: 'failure', failure: String(error && error.message || error) });
  } finally {
    running = false;
  }
}

self.onmessage = (event) => {
  if (event.data.report) {
    reports.push(event.data);
  } else {
    pending = event.data;
    newestLine = event.data.id;
  }
  drain();
};
