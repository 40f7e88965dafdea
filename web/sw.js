// Keeps the game playable offline once it has loaded: the page's files are cached at the first
// visit and served from the cache first; a new build (a new cache name) replaces them.
const CACHE = "tolvek-v2";
const FILES = ["./", "index.html", "tolvek.js", "tolvek.wasm", "tolvek.data",
               "tolvek-mixer.wasm", "mixer_worklet.js", "manifest.webmanifest", "icon.svg",
               "fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  // The page's parameters (?song=…) do not make another file.
  const key = url.pathname.endsWith("/") || url.pathname.endsWith("index.html")
    ? new Request(url.origin + url.pathname) : event.request;
  event.respondWith(caches.match(key, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});
