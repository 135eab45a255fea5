// The workbench's designs, off the page's thread: each message is an answer
// line; each reply the form's verdict on every answer and vord-batch's JSON
// for the line, from the C++ code compiled to WebAssembly.
'use strict';

importScripts('vord_workbench.js');

const ready = VordWorkbench().then((module) => {
  const failure = module.ccall('vord_workbench_start', 'string', [], []);
  if (failure) throw new Error(failure);
  return {
    check: module.cwrap('vord_workbench_check', 'string', ['string']),
    design: module.cwrap('vord_workbench_design', 'string', ['string']),
  };
});

self.onmessage = async (event) => {
  const { id, line } = event.data;
  try {
    const calls = await ready;
    const started = performance.now();
    const check = JSON.parse(calls.check(line));
    const design = JSON.parse(calls.design(line));
    self.postMessage({ id, line, check, design, ms: performance.now() - started });
  } catch (error) {
    self.postMessage({ id, line, failure: String(error && error.message || error) });
  }
};
