// The page's service worker: it keeps a copy of every file of the page (and
// nothing from elsewhere), so the page opens and designs with the network
// gone once it has been loaded. The network comes first, so a new build is
// seen at once; the copy answers when the network cannot.
'use strict';

const kCache = 'vord-web-1';
const kFiles = [
  './', 'index.html', 'vord_page.js', 'vord.js', 'vord.wasm', 'vord.data',
  'workbench.css', 'workbench.js', 'workbench_worker.js', 'vord_workbench.js',
  'vord_workbench.wasm', 'workbench_simulation.js', 'simulator_worker.js',
  'vord_simulator.js', 'vord_simulator.wasm', 'favicon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) =>
    // One missing file does not keep the others out.
    Promise.all(kFiles.map((file) => cache.add(file).catch(() => undefined)))));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) =>
    kept || new Response('VORD is offline and this file was not kept.',
                         { status: 503, headers: { 'Content-Type': 'text/plain' } }))));
});
