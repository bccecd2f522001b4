// The page's service worker: it keeps every file of one build, so the game plays with no
// network, and a new build takes over whole. web/finish_page.mjs writes BUILD (the build's
// name), ENTRY (this build's index.html under its hash) and FILES (every other file of the
// build) above this.
"use strict";

const CACHE = "miravelle-" + BUILD;

// All of this build's files, or none: a build whose files cannot all be had does not take over.
self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        await cache.addAll(FILES);
        await self.skipWaiting();
    })());
});

// The new build's files are all kept: the older builds' go.
self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith("miravelle-") && name !== CACHE) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    if (request.mode === "navigate") {
        // The server's page when it answers, a build whole whatever it holds (every other file
        // is named by its content); without a network, this build's own.
        event.respondWith(fetch(request).catch(async () =>
            (await caches.open(CACHE)).match(ENTRY) || Response.error()));
        return;
    }
    event.respondWith((async () =>
        (await (await caches.open(CACHE)).match(request, { ignoreSearch: true })) ||
        fetch(request))());
});
