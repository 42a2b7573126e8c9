// The app's service worker: keeps the app shell (page, code, data, fonts, pictures) so the app
// opens without the network; the joke server's answers (req.php, jokes, the radio) always go
// to the network. A new version of the shell replaces the old cache on activation.
const CACHE = "jokeradio-shell-v1";
const SHELL = [
  "./", "index.html", "durable.js", "page.js", "audio_worklet.js", "manifest.webmanifest", "icon.svg",
  "jokeradio.js", "jokeradio.wasm", "jokeradio.data",
  "fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "fonts/ComicNeue-Bold.otf"
];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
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
  // The network first (a fresh shell after an update), the cache when it fails.
  e.respondWith(fetch(e.request).then((resp) => {
    if (resp.ok) {
      const copy = resp.clone();
      caches.open(CACHE).then((c) => c.put(e.request, copy));
    }
    return resp;
  }).catch(() => caches.match(e.request, { ignoreSearch: true })
    .then((hit) => hit || caches.match("index.html"))));
});
