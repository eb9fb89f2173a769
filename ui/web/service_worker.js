// Keeps the page, its script, its program, its styles and icons in a cache of this build, so the
// game starts without a network. A new build has a new cache name: it fills its own cache while
// the old one still serves, takes over at once, and deletes the old one.
const cache = '@CACHE_NAME@';
const files = ['./', @FILES@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(cache)
    .then(store => store.addAll(files.map(file => new Request(file, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('potetoko-') && name !== cache)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cache)
    .then(store => store.match(event.request, {ignoreSearch: true}))
    .then(hit => hit || fetch(event.request)));
});
