// The app's service worker: keeps the app shell (page, code, data, fonts, pictures) and answers
// it from the cache first, so a start costs no round trip; the joke server's answers (req.php,
// jokes, the radio) always go to the network. Each opening of the page refreshes the whole shell
// in the background as one set (revalidated by ETag), so the code and its wasm never come from
// two versions; the new set serves the next start. A new CACHE name drops the old caches.
const CACHE = "jokeradio-shell-v3";
const SHELL = [
  "./", "index.html", "durable.js", "page.js", "audio_worklet.js", "manifest.webmanifest", "icon.svg",
  "jokeradio.js", "jokeradio.wasm", "jokeradio.data",
  "fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/ComicNeue-Bold.otf",
  "loops/backgr1.mp3", "loops/backgr2.mp3", "loops/backgr3.mp3", "loops/backgr4.mp3"
];

// Fetches every shell file; stores them only when all arrived.
function refresh() {
  return Promise.all(SHELL.map((f) => fetch(f, { cache: "no-cache" }).then((r) => {
    if (!r.ok) throw new Error(f + ": HTTP " + r.status);
    return [f, r];
  }))).then((all) => caches.open(CACHE).then((c) => Promise.all(all.map(([f, r]) => c.put(f, r)))));
}

self.addEventListener("install", (e) => {
  e.waitUntil(refresh().then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  const scope = new URL(self.registration.scope);
  if (e.request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname) ||
      url.pathname.startsWith(scope.pathname + "scripts/")) {
    return;  // not the shell: the network answers
  }
  const page = e.request.mode === "navigate";
  if (page) e.waitUntil(refresh().catch(() => {}));  // offline or a file missing: the kept set stays
  e.respondWith(caches.match(e.request, { ignoreSearch: page }).then((hit) => hit || fetch(e.request).then((resp) => {
    if (resp.ok) {
      const copy = resp.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return resp;
  })).catch(() => caches.match("index.html")));
});
