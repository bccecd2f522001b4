// The page's side of the game: the module's set-up (canvas, console, the program and its
// progress bar, the assets fetched as the game asks for them, saves that last), the host that
// answers the game's bridge, the host's words in the game's language, the exit question, the
// back button, sound at the first touch, sharing, the service worker that keeps the game for
// offline play, and the hooks a test drives the page through. The page sets MiravelleConfig
// and MiravelleBuild (its files and words) first.
"use strict";

(function () {
    const config = window.MiravelleConfig || {};
    const build = window.MiravelleBuild || {};
    const links = config.links || {};
    // The console shows warnings and errors; the whole log only when the config asks for it.
    const verbose = config.verbose === true;
    const params = new URLSearchParams(window.location.search);
    const savesFolder = "/data";
    const assetsFolder = "/assets";
    const pictureFile = "Image_Save.png";
    const englishLanguage = 3;
    // How long a save may take before it counts as failed: a browser that refuses it (a full
    // quota) may never say so.
    const saveMs = 3000;
    // Files fetched at once, and the size above which a file no screen shows (the music) comes
    // after every screen's pictures.
    const parallelFetches = 4;
    const largeFileBytes = 256 * 1024;

    // A number the test hands over (?seed=N), so a page repeats a native run's reactions.
    function seedParameter() {
        const text = params.get("seed");
        return text !== null && /^[0-9]{1,15}$/.test(text) ? Number(text) : null;
    }

    const Miravelle = {
        // ?clock=manual: the page runs no frame by itself; a test steps the clock.
        manualClock: params.get("clock") === "manual",
        seed: seedParameter(),
        build: build.build || null,
        firstFrameMs: null,
        // Set once the game has launched and its frame loop is the browser's.
        running: false,
    };
    window.Miravelle = Miravelle;

    let module = null;
    let left = false;

    // --- the console ----------------------------------------------------------------------

    function say(line) {
        if (verbose) console.log("miravelle: " + line);
    }

    function warn(line) {
        console.warn("miravelle: " + line);
    }

    // The game's log goes to standard error, as on the desktop; its warnings are warnings.
    function gameLogLine(line) {
        if (/^Aborted|RuntimeError/.test(line)) {
            console.error(line);
        } else if (/^warning: |^[WE]\//.test(line)) {
            console.warn(line);
        } else if (verbose) {
            console.log(line);
        }
    }

    // Calls the game's `name` with `texts` as C strings and gives what it returns;
    // `argumentsFrom`, when given, makes the call's arguments from their places.
    function callWithTexts(name, texts, argumentsFrom = (...pointers) => pointers) {
        if (!module || !module[name]) return undefined;
        const pointers = texts.map((text) => {
            const size = module.lengthBytesUTF8(text) + 1;
            const pointer = module._malloc(size);
            module.stringToUTF8(text, pointer, size);
            return pointer;
        });
        try {
            return module[name](...argumentsFrom(...pointers));
        } finally {
            pointers.forEach((pointer) => module._free(pointer));
        }
    }

    // --- the host's words -------------------------------------------------------------------

    // The page's own words in the player's language: the one the game shows once it runs;
    // before, the one stored from an earlier visit, else the browser's, as the game picks it.
    const words = {
        languages: build.words || [],
        stored: 0,

        beforeTheGame() {
            if (this.stored >= 1 && this.stored <= this.languages.length) return this.stored;
            // The browser's first language, as the game takes it for the device's.
            const first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
            const found = this.languages.findIndex((l) => l.code === first.slice(0, 2).toLowerCase());
            return found >= 0 && this.languages[found].chosenByDevice ? found + 1 : englishLanguage;
        },

        current() {
            const playing = Miravelle.running && module && module._web_current_language;
            const language = playing ? module._web_current_language() : this.beforeTheGame();
            return this.languages[language - 1] ? language : englishLanguage;
        },

        row() {
            return this.languages[this.current() - 1] || { words: {}, rightToLeft: false, code: "en" };
        },

        get(key) {
            return this.row().words[key] || "";
        },

        // Writes the words into the page, each element in its language's direction.
        apply() {
            const row = this.row();
            document.querySelectorAll("[data-word]").forEach((element) => {
                element.textContent = row.words[element.dataset.word] || "";
            });
            for (const id of ["loading", "leave", "goodbye", "note"]) {
                const element = document.getElementById(id);
                if (!element) continue;
                element.lang = row.code;
                element.dir = row.rightToLeft ? "rtl" : "ltr";
            }
        },
    };
    Miravelle.words = words;

    // --- the progress bar -------------------------------------------------------------------

    // Until the first frame: the program's download, then the splash's pictures. Later, while
    // a screen waits for its pictures: those.
    const progress = {
        fill: null,
        element: null,
        programBytes: 0,
        set(fraction) {
            if (!this.fill) return;
            const percent = Math.max(3, Math.min(100, Math.round(fraction * 100)));
            this.fill.style.width = percent + "%";
            this.element.setAttribute("aria-valuenow", String(percent));
        },
        update() {
            if (Miravelle.firstFrameMs === null) {
                const program = build.wasmBytes ? Math.min(1, this.programBytes / build.wasmBytes) : 0;
                const first = assets.first.length > 0 ? assets.fractionHere(assets.first) : 0;
                this.set(0.85 * program + 0.15 * first);
            } else {
                this.set(assets.fractionHere(assets.awaited));
            }
        },
    };

    // --- the assets -------------------------------------------------------------------------

    // The pack, file by file, as the game asks for it: the splash's pictures first, then the
    // main menu's, the small files no screen names (the sounds), each later screen's, and last
    // the large ones (the music). A screen the game waits for comes before all of them. Each
    // file is written into the assets folder whole, a particle file after its picture.
    const assets = {
        list: new Map(),
        listed: null,
        order: [],
        state: new Map(),
        held: new Map(),
        fetching: 0,
        first: [],
        awaited: [],
        folderReady: false,
        complete: false,
        bytesHere: 0,
        bytesAll: 0,
        retries: new Map(),

        start() {
            this.listed = fetch(build.files).then((response) => {
                if (!response.ok) throw new Error("HTTP " + response.status);
                return response.json();
            }).then((index) => {
                for (const file of index.files) this.list.set(file.name, file);
                this.bytesAll = index.files.reduce((sum, file) => sum + file.bytes, 0);
            }).catch((error) => warn("the list of the game's files could not be had (" + error.message + ")"));
        },

        // Called by the game once, with each screen's files in the order a player meets them.
        want(groups) {
            this.first = groups[0] || [];
            this.listed.then(() => {
                const grouped = new Set(groups.flat());
                const others = [...this.list.values()].filter((file) => !grouped.has(file.name))
                    .sort((a, b) => a.bytes - b.bytes);
                const names = (files) => files.map((file) => file.name);
                const order = [...this.first, ...(groups[1] || []),
                    ...names(others.filter((file) => file.bytes <= largeFileBytes)),
                    ...groups.slice(2).flat(),
                    ...names(others.filter((file) => file.bytes > largeFileBytes))];
                for (const name of order) {
                    if (!this.list.has(name)) warn("the page has no " + name + ", which the game shows");
                }
                this.order = this.withNeeds(order.filter((name) => this.list.has(name)));
                this.pump();
            });
        },

        // A particle file's picture goes just before it.
        withNeeds(names) {
            const out = [];
            for (const name of names) {
                for (const need of (this.list.get(name) || {}).needs || []) {
                    if (!out.includes(need)) out.push(need);
                }
                if (!out.includes(name)) out.push(name);
            }
            return out;
        },

        // The game waits for a screen's pictures: they come before everything else.
        await(names) {
            this.awaited = names;
            document.body.classList.toggle("waiting", names.length > 0);
            if (names.length > 0) {
                words.apply();
                const first = this.withNeeds(names.filter((name) => this.list.has(name)));
                this.order = [...first, ...this.order.filter((name) => !first.includes(name))];
                this.pump();
            }
            progress.update();
        },

        fractionHere(names) {
            let all = 0, here = 0;
            for (const name of names) {
                const file = this.list.get(name);
                if (!file) continue;
                all += file.bytes;
                if (this.state.get(name) === "here") here += file.bytes;
            }
            return all > 0 ? here / all : 1;
        },

        pump() {
            // The splash's pictures alone first: the game starts with them, and nothing else
            // shares the network meanwhile.
            const starting = !this.first.every((name) => this.state.get(name) === "here" || !this.list.has(name));
            while (this.fetching < parallelFetches && this.order.length > 0) {
                if (starting && !this.first.includes(this.order[0])) break;
                const name = this.order.shift();
                if (this.state.has(name)) continue;
                this.fetchOne(name);
            }
        },

        fetchOne(name) {
            const file = this.list.get(name);
            this.state.set(name, "fetching");
            this.fetching += 1;
            fetch(file.url).then((response) => {
                if (!response.ok) throw new Error("HTTP " + response.status);
                return response.arrayBuffer();
            }).then((buffer) => {
                this.state.set(name, "held");
                this.held.set(name, new Uint8Array(buffer));
                this.settle();
            }, (error) => {
                // Tried again, ever later, until the network gives it.
                const tries = (this.retries.get(name) || 0) + 1;
                this.retries.set(name, tries);
                if (tries === 1) warn(name + " could not be fetched (" + error.message + "); trying again");
                this.state.delete(name);
                setTimeout(() => {
                    this.order.unshift(name);
                    this.pump();
                }, Math.min(10000, 500 * tries));
            }).finally(() => {
                this.fetching -= 1;
                this.pump();
            });
        },

        // Writes what has come into the folder, each file whole, a particle file only once its
        // picture is there.
        settle() {
            if (!this.folderReady) return;
            let wrote = true;
            while (wrote) {
                wrote = false;
                for (const [name, bytes] of this.held) {
                    const needs = (this.list.get(name) || {}).needs || [];
                    if (!needs.every((need) => this.state.get(need) === "here")) continue;
                    const file = assetsFolder + "/" + name;
                    module.FS.mkdirTree(file.slice(0, file.lastIndexOf("/")));
                    module.FS.writeFile(file, bytes);
                    this.held.delete(name);
                    this.state.set(name, "here");
                    this.bytesHere += bytes.length;
                    wrote = true;
                }
            }
            progress.update();
            this.pump();
            if (!this.complete && this.list.size > 0 &&
                [...this.list.keys()].every((name) => this.state.get(name) === "here")) {
                this.complete = true;
                say("every file of the game is here");
                if (module._web_assets_complete) module._web_assets_complete();
                keepForOffline();
            }
        },

        // Before the game starts: the folder the game reads its assets from.
        makeFolder() {
            module.FS.mkdir(assetsFolder);
            this.folderReady = true;
            this.settle();
        },
    };
    Miravelle.assets = assets;

    // --- the device and the sound, ahead of the game -----------------------------------------

    // The canvas's WebGL context, made as the game's renderer makes it (SDL asks for these
    // attributes and no others) but in a task of its own when the game asks, and its
    // extensions enabled one a task, as the renderer would enable them all at once: the
    // renderer then finds them made. At once they cost a phone's core most of a tenth of a
    // second.
    const device = {
        done: false,
        webgl: false,
        prepare(alpha, depth, stencil) {
            let gl = null;
            try {
                gl = document.getElementById("canvas").getContext("webgl", { alpha, depth, stencil, antialias: false });
            } catch (error) {
                gl = null;
            }
            // Without WebGL the renderer says why itself, and falls back.
            this.webgl = gl !== null;
            const names = gl ? (gl.getSupportedExtensions() || [])
                .filter((name) => !name.includes("lose_context") && !name.includes("debug")) : [];
            const next = () => {
                if (names.length === 0) {
                    this.done = true;
                    return;
                }
                gl.getExtension(names.shift());
                setTimeout(next, 0);
            };
            setTimeout(next, 0);
        },
        prepared() {
            return this.done;
        },
        hasWebGl() {
            return this.webgl;
        },
    };
    Miravelle.device = device;

    // The browser's audio context, made in a task of its own before the game opens its sound
    // (SDL takes one it finds made): making one costs a phone tens of milliseconds.
    const sound = {
        made: false,
        make() {
            const Context = window.AudioContext || window.webkitAudioContext;
            try {
                if (Context) module.SDL2 = { audioContext: new Context() };
            } catch (error) {
                warn("no sound: the browser's audio context cannot be made (" + error.message + ")");
            }
            this.made = true;
        },
        prepared() {
            return this.made;
        },
    };
    Miravelle.sound = sound;

    // --- the picture worker --------------------------------------------------------------------

    // The game's pictures are decoded in a worker of their own (web/decoder/), by the game's own
    // decoder, so that no picture's decoding holds up the page. The game hands a file over once
    // the worker stands, no more than `inFlight` at once; each answer is written into the
    // game's memory as it comes. A worker that fails, or does not start within `startMs`, leaves
    // the game to decode its pictures itself, between frames.
    const pictures = {
        worker: null,
        ready: false,
        lost: false,
        inFlight: 2,
        startMs: 10000,
        patience: null,
        // Pictures the worker has answered (the page test's proof that it decodes them).
        answered: 0,

        start() {
            // A test's clock runs many frames in one task, where no answer could come between
            // them: there the game decodes between frames itself, as the native runner's
            // replays do, frame for frame.
            if (!build.decoder || typeof Worker === "undefined" || Miravelle.manualClock) return;
            try {
                this.worker = new Worker(build.decoder.js);
            } catch (error) {
                warn("the picture worker cannot start (" + error.message + "); the game decodes its pictures itself");
                return;
            }
            this.worker.onmessage = (event) => this.answer(event.data);
            this.worker.onerror = (event) => {
                event.preventDefault();
                this.fail(event.message || "an error");
            };
            this.worker.postMessage({ wasm: build.decoder.wasm });
            this.patience = setTimeout(() => this.fail("it did not start"), this.startMs);
        },

        available() {
            return this.worker !== null && !this.lost;
        },

        capacity() {
            return this.ready && !this.lost ? this.inFlight : 0;
        },

        // Called by the game: the `size` bytes of a picture file at `at` in its memory.
        decode(ticket, at, size, sideLimit) {
            if (!this.ready || this.lost) return false;
            const file = module.HEAPU8.slice(at, at + size).buffer;
            this.worker.postMessage({ ticket, file, sideLimit }, [file]);
            return true;
        },

        answer(message) {
            if (message.ready) {
                clearTimeout(this.patience);
                this.ready = true;
                return;
            }
            if (message.failed !== undefined) {
                this.fail(message.failed);
                return;
            }
            if (this.lost || !module || !module._web_picture_arrived) return;
            this.answered += 1;
            const at = message.pixels ? module._web_picture_pixels(message.pixelWidth, message.pixelHeight) : 0;
            if (at) module.HEAPU8.set(new Uint8Array(message.pixels), at);
            module.HEAPF64.set(message.facts, module._web_picture_facts() >> 3);
            callWithTexts("_web_picture_arrived", [message.error || (message.pixels && !at ? "no memory for its pixels" : "")],
                (error) => [message.ticket, message.width, message.height, error]);
        },

        fail(reason) {
            if (this.lost) return;
            this.lost = true;
            clearTimeout(this.patience);
            warn("the picture worker stopped (" + reason + "); the game decodes its pictures itself");
            if (this.worker) this.worker.terminate();
            if (module && module._web_pictures_lost) module._web_pictures_lost();
        },
    };
    Miravelle.pictures = pictures;

    // --- the service worker -------------------------------------------------------------------

    // Once every file is here (from the browser's cache, mostly), the service worker keeps
    // them all, and the next visit plays without a network.
    function keepForOffline() {
        if (!("serviceWorker" in navigator) || config.offline === false) return;
        navigator.serviceWorker.register("sw.js").then(() => say("the game is kept for offline play"),
            (error) => warn("the game cannot be kept for offline play (" + error.message + ")"));
    }

    // --- the program ------------------------------------------------------------------------

    // The program's download, with its progress on the bar; a page the service worker serves
    // compiles it from the cache as it streams.
    function instantiateWasm(imports, receive) {
        // A host that serves the program under another type: compiled from its bytes instead.
        const instantiate = (response) => WebAssembly.instantiateStreaming(response, imports)
            .catch(() => fetch(build.wasm).then((again) => again.arrayBuffer())
                .then((bytes) => WebAssembly.instantiate(bytes, imports)));
        const counted = (response) => {
            if (!response.ok) throw new Error("HTTP " + response.status);
            if (navigator.serviceWorker && navigator.serviceWorker.controller) return response;
            const reader = response.body.getReader();
            const stream = new ReadableStream({
                async pull(controller) {
                    const { done, value } = await reader.read();
                    if (done) {
                        controller.close();
                        return;
                    }
                    progress.programBytes += value.length;
                    progress.update();
                    controller.enqueue(value);
                },
            });
            return new Response(stream, { headers: { "Content-Type": "application/wasm" } });
        };
        fetch(build.wasm).then(counted).then(instantiate).then((result) => {
            progress.programBytes = build.wasmBytes || 0;
            progress.update();
            receive(result.instance, result.module);
        }).catch((error) => console.error("miravelle: the game could not be loaded: " + error.message));
        return {};
    }

    // --- saves that last --------------------------------------------------------------------

    // The writable folder lives in memory; each saved file is written to IndexedDB on its own,
    // and the folder is filled from there before the game starts. A save that IndexedDB refuses
    // or does not finish within saveMs is the game's failed save; the next one tries again. A
    // browser that refuses storage altogether gets one line, and the game plays on unsaved.
    const storage = {
        name: "miravelle-saves",
        store: "files",
        db: null,
        available: false,
        refused: false,
        pending: 0,
        settledCallbacks: [],

        refuse(reason) {
            if (this.refused) return;
            this.refused = true;
            this.available = false;
            warn("this browser keeps no saves (" + reason + "); the game plays on without saving");
        },

        open() {
            if (this.db) return Promise.resolve(this.db);
            return new Promise((resolve, reject) => {
                const request = indexedDB.open(this.name, 1);
                request.onupgradeneeded = () => request.result.createObjectStore(this.store);
                request.onsuccess = () => {
                    const db = request.result;
                    // Evicted or deleted: the next save opens it again.
                    db.onclose = () => { if (this.db === db) this.db = null; };
                    db.onversionchange = () => db.close();
                    this.db = db;
                    resolve(db);
                };
                request.onerror = () => reject(request.error || new Error("IndexedDB refused"));
                request.onblocked = () => reject(new Error("IndexedDB is held by another tab"));
            });
        },

        // One transaction's requests, settled: what they give, or the reason it failed.
        run(mode, work) {
            return this.open().then((db) => new Promise((resolve, reject) => {
                const transaction = db.transaction(this.store, mode);
                const results = work(transaction.objectStore(this.store));
                const failed = () => reject(transaction.error || new Error("the write was aborted"));
                transaction.oncomplete = () => resolve(results.map((request) => request.result));
                transaction.onerror = failed;
                transaction.onabort = failed;
            }));
        },

        // Called by the game once a file is whole in the folder.
        save(path) {
            if (!this.available) return;
            const file = path.split("/").pop();
            let bytes;
            try {
                bytes = module.FS.readFile(path);
            } catch (error) {
                return;
            }
            this.pending += 1;
            let timer = null;
            const late = new Promise((resolve, reject) => {
                timer = setTimeout(() => reject(new Error("the browser's storage did not answer within " +
                    saveMs / 1000 + " s")), saveMs);
            });
            Promise.race([this.run("readwrite", (store) => [store.put(bytes, file)]), late]).then(() => {
                say(file + " is saved in the browser's storage");
            }, (error) => {
                const reason = [error.name, error.message].filter((part) => part && part !== "Error").join(": ");
                callWithTexts("_web_save_failed", [path, reason || "the write failed"]);
            }).finally(() => {
                clearTimeout(timer);
                this.pending -= 1;
                if (this.pending === 0) {
                    const callbacks = this.settledCallbacks;
                    this.settledCallbacks = [];
                    callbacks.forEach((callback) => callback());
                }
            });
        },

        // Resolves once every save asked for so far has ended, kept or failed.
        settled() {
            return new Promise((resolve) => {
                if (this.pending === 0) resolve();
                else this.settledCallbacks.push(resolve);
            });
        },

        // What an earlier build kept, where its file system mirror wrote it (IndexedDB "/data",
        // store FILE_DATA, keys "/data/NAME"): copied over once, so a player keeps the photo
        // and the language from before.
        async earlierSaves() {
            // Looked for without opening: opening would make the database where there is none.
            const databases = indexedDB.databases ? await indexedDB.databases().catch(() => []) : [];
            if (!databases.some((database) => database.name === savesFolder)) return [];
            return new Promise((resolve) => {
                const request = indexedDB.open(savesFolder);
                request.onupgradeneeded = () => request.transaction.abort();
                request.onerror = () => resolve([]);
                request.onsuccess = () => {
                    const db = request.result;
                    if (!db.objectStoreNames.contains("FILE_DATA")) {
                        db.close();
                        resolve([]);
                        return;
                    }
                    const all = db.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
                    const found = [];
                    all.onsuccess = () => {
                        const cursor = all.result;
                        if (!cursor) {
                            db.close();
                            resolve(found);
                            return;
                        }
                        const key = String(cursor.key);
                        const value = cursor.value || {};
                        if (key.startsWith(savesFolder + "/") && value.contents) {
                            found.push([key.slice(savesFolder.length + 1), new Uint8Array(value.contents)]);
                        }
                        cursor.continue();
                    };
                    all.onerror = () => resolve(found);
                };
            });
        },

        // Before the game starts: the folder, filled with what IndexedDB kept.
        mount() {
            const FS = module.FS;
            FS.mkdir(savesFolder);
            if (!window.indexedDB) {
                this.refuse("no IndexedDB");
                return;
            }
            module.addRunDependency("miravelle-saves");
            let done = false;
            const start = (reason) => {
                if (done) return;
                done = true;
                if (reason) this.refuse(reason);
                else this.available = true;
                words.apply();
                module.removeRunDependency("miravelle-saves");
            };
            // A browser that never answers is one that refuses: the game does not wait long.
            const patience = setTimeout(() => start("IndexedDB did not answer"), saveMs);
            this.run("readonly", (store) => [store.getAllKeys(), store.getAll()]).then(async ([keys, values]) => {
                let files = keys.map((key, i) => [String(key), new Uint8Array(values[i])]);
                if (files.length === 0) {
                    files = await this.earlierSaves();
                    if (files.length > 0) {
                        await this.run("readwrite", (store) => files.map(([file, bytes]) => store.put(bytes, file)));
                        say("the saves of an earlier version are kept");
                    }
                }
                for (const [file, bytes] of files) {
                    if (file.includes("/") || file.startsWith(".")) continue;
                    FS.writeFile(savesFolder + "/" + file, bytes);
                    if (file === "store.txt") {
                        const stored = /^set_language=(\d+)$/m.exec(new TextDecoder().decode(bytes));
                        if (stored) words.stored = Number(stored[1]);
                    }
                }
                clearTimeout(patience);
                start(null);
            }).catch((error) => {
                clearTimeout(patience);
                start(String(error.message || error));
            });
        },
    };
    Miravelle.storage = storage;

    // --- sound --------------------------------------------------------------------------------

    function audioContext() {
        return module && module.SDL2 && module.SDL2.audioContext;
    }

    // Browsers start sound only from a touch or a key; until then the game is silent.
    function resumeSound() {
        const context = audioContext();
        if (context && context.state === "suspended" && !document.hidden && !left) {
            context.resume().catch(() => {});
        }
    }
    ["pointerup", "touchend", "mousedown", "keydown", "click"].forEach((kind) =>
        document.addEventListener(kind, resumeSound, { capture: true, passive: true }));

    // Called by the game as the page hides and shows: hidden, the frame loop stops and so does
    // the sound.
    Miravelle.visibilityChanged = function (hidden) {
        const context = audioContext();
        if (hidden) {
            if (context && context.state === "running") context.suspend().catch(() => {});
        } else {
            resumeSound();
        }
    };

    Miravelle.started = function () {
        Miravelle.running = true;
    };

    Miravelle.showedFirstFrame = function () {
        Miravelle.firstFrameMs = performance.now();
        document.body.classList.add("playing");
        say("first frame " + Miravelle.firstFrameMs.toFixed(0) + " ms after the page began to load");
    };

    // --- the exit question ------------------------------------------------------------------

    const dialog = {
        element: null,
        shown() {
            return this.element !== null && !this.element.hidden;
        },
        show() {
            if (!this.element || this.shown() || left) return;
            words.apply();
            this.element.hidden = false;
            document.getElementById("leave-no").focus();
        },
        close() {
            if (this.element) this.element.hidden = true;
        },
    };

    // Yes: the game stops, and the player goes back to where they came from when there is
    // such a page.
    function leave() {
        dialog.close();
        left = true;
        if (module && module.pauseMainLoop) module.pauseMainLoop();
        const context = audioContext();
        if (context) context.suspend().catch(() => {});
        words.apply();
        document.body.classList.add("left");
        say("the player left the game");
        if (document.referrer) history.go(-2);
    }

    // While the question is up it takes the keys; Esc answers no.
    window.addEventListener("keydown", (event) => {
        if (!dialog.shown()) return;
        if (event.key === "Escape" || event.key === "Backspace") {
            event.preventDefault();
            dialog.close();
        }
        if (event.key !== "Tab" && event.key !== "Enter" && event.key !== " ") {
            event.stopImmediatePropagation();
        }
    }, true);

    // --- the browser's back button ------------------------------------------------------------

    // One history entry of our own catches the back button. Browsers keep an entry made without
    // a touch out of the back button's way, so it is made at the first touch or key.
    let guarded = false;
    function guardHistory() {
        if (guarded || left) return;
        guarded = true;
        history.pushState({ miravelle: true }, "");
    }
    ["pointerdown", "keydown"].forEach((kind) =>
        document.addEventListener(kind, guardHistory, { capture: true, passive: true }));
    window.addEventListener("popstate", () => {
        if (left || !guarded) return;
        history.pushState({ miravelle: true }, "");
        if (dialog.shown()) {
            dialog.close();
        } else if (module && module._web_back_key) {
            module._web_back_key();
        }
    });

    // --- links and sharing --------------------------------------------------------------------

    function openLink(key) {
        const url = links[key];
        if (!url) return;  // no link set: the request line is all there is
        let parsed = null;
        try {
            parsed = new URL(url, window.location.href);
        } catch (error) {
            parsed = null;
        }
        if (!parsed || (parsed.protocol !== "https:" && parsed.protocol !== "http:")) {
            warn("the " + key + " link is no web address; nothing opened");
            return;
        }
        window.open(parsed.href, "_blank", "noopener");
    }

    // The game's own address, without what a test adds to it.
    function gameLink() {
        return links.share || window.location.origin + window.location.pathname;
    }

    // A short note over the bottom of the game.
    let noteTimer = null;
    function note(text) {
        const element = document.getElementById("note");
        if (!element) return;
        words.apply();
        element.textContent = text;
        element.classList.add("shown");
        clearTimeout(noteTimer);
        noteTimer = setTimeout(() => element.classList.remove("shown"), 5000);
        say("note: " + text);
    }

    async function copyText(text) {
        try {
            await navigator.clipboard.writeText(text);
            return true;
        } catch (error) {
            // Older browsers, or no permission: the page's own selection.
            const area = document.createElement("textarea");
            area.value = text;
            area.setAttribute("readonly", "");
            area.style.position = "fixed";
            area.style.opacity = "0";
            document.body.appendChild(area);
            area.select();
            let copied = false;
            try {
                copied = document.execCommand("copy");
            } catch (ignored) {
                copied = false;
            }
            area.remove();
            return copied;
        }
    }

    // The game's link copied for the player to paste: the words that say so, or the link
    // itself to copy by hand.
    async function copyTheLink() {
        const link = gameLink();
        return (await copyText(link)) ? words.get("linkCopied") : words.get("theLink") + " " + link;
    }

    function download(file) {
        const url = URL.createObjectURL(file);
        const anchor = document.createElement("a");
        anchor.href = url;
        anchor.download = file.name;
        document.body.appendChild(anchor);
        anchor.click();
        anchor.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        say(file.name + " downloaded");
    }

    // Shares through the system's share sheet; true when it was shown (or the player closed
    // it), false when the browser cannot share `what`.
    async function shared(what) {
        if (!navigator.share || (navigator.canShare && !navigator.canShare(what))) return false;
        try {
            await navigator.share(what);
        } catch (error) {
            if (error.name !== "AbortError") {
                warn("sharing failed (" + error.message + ")");
                return false;
            }
        }
        return true;
    }

    // The photo's share buttons: the saved picture as a file and the game's link as a link,
    // through the system's share sheet; without one, the picture downloads and the link is
    // copied, with a note.
    async function sharePicture() {
        let bytes = null;
        try {
            bytes = module.FS.readFile(savesFolder + "/" + pictureFile);
        } catch (error) {
            warn("no saved picture to share yet");
            return;
        }
        const file = new File([bytes], pictureFile, { type: "image/png" });
        if (await shared({ files: [file], title: document.title, url: gameLink() })) return;
        download(file);
        note(words.get("photoDownloaded") + " · " + (await copyTheLink()));
    }

    // The settings' share button: the game's link through the share sheet, else copied.
    async function shareGame() {
        if (await shared({ title: document.title, url: gameLink() })) return;
        note(await copyTheLink());
    }

    // --- the host -----------------------------------------------------------------------------

    const standIn = () => {};
    // Every host method the game's bridge may call, by name, with its signature. The game
    // writes each request to the log itself; ads are stand-ins that do nothing more.
    const methods = {
        hideAd: standIn,
        showAd: standIn,
        showFullAd: standIn,
        Prealod_fullad: standIn,
        shareApp: shareGame,
        rateUs: () => openLink("rate"),
        moreGames: () => openLink("moreGames"),
        game_desc: () => openLink("description"),
        playphone_showLederBoard: () => openLink("leaderboard"),
        playphone_submitscore: standIn,
        extiDialog: () => dialog.show(),
        showChartboost_FULLAD: standIn,
        showChartboost_MOREAPP: standIn,
        showChartboost_VIDEOADD: standIn,
        Adcolony_V4V_Video: standIn,
        APPNEXT_VIDEO_AD: standIn,
        AppLovin_FullAd: standIn,
        viewBoard: () => openLink("leaderboard"),
        displayVideoAds: standIn,
        showLeaderBoard: () => openLink("leaderboard"),
        shareTwitter: sharePicture,
        shareFb: sharePicture,
        isSignedIn: standIn,
        gameServicesSignIn: standIn,
        gameServicesSignOut: standIn,
        Submit_Score: standIn,
        unlockAchievement: standIn,
        incrementAchievement: standIn,
        showAchievements: () => openLink("achievements"),
        showLeaderboard: () => openLink("leaderboard"),
    };
    const signatures = { Submit_Score: "(J)V" };

    Miravelle.host = {
        // Whether the host has `method` with `signature`; when it has, the request is made.
        // Nothing the host does is waited for.
        call(method, signature, argument) {
            if (!this.has(method, signature)) return false;
            const run = methods[method];
            Promise.resolve().then(() => run(argument)).catch((error) =>
                warn(method + " failed: " + error.message));
            return true;
        },
        has(method, signature) {
            return Object.prototype.hasOwnProperty.call(methods, method) &&
                (signatures[method] || "()V") === signature;
        },
        holdsInput() {
            return dialog.shown() || left;
        },
    };

    // --- what a test drives -------------------------------------------------------------------

    Miravelle.test = {
        step: (frames) => module._web_step_frames(frames),
        frameCount: () => module._web_frame_count(),
        loopRunning: () => module._web_loop_running() !== 0,
        // [a frame's game work on average, the worst frame's, the frame with the device's
        // finishing] in ms.
        measureFrames(frames) {
            const at = module._web_measure_frames(frames) >> 3;
            return Array.from(module.HEAPF64.subarray(at, at + 3));
        },
        finishWorkAhead: () => module._web_finish_work_ahead(),
        worstFrameWork: () => module._web_worst_frame_work(),
        // The steps of a replay script, as the native runner would take them (null when it
        // has unreadable lines).
        replayPlan(script) {
            const plan = callWithTexts("_web_replay_plan", [script]);
            if (!plan) return null;
            const json = module.UTF8ToString(plan);
            module._free(plan);
            return JSON.parse(json);
        },
        readSavedFile: (name) => Array.from(module.FS.readFile(savesFolder + "/" + name)),
        readAsset: (name) => Array.from(module.FS.readFile(assetsFolder + "/" + name)),
        savesSettled: () => storage.settled(),
        assetsComplete: () => assets.complete,
        dialogShown: () => dialog.shown(),
        answerDialog: (yes) => (yes ? leave() : dialog.close()),
        // Resolves once the service worker of this very build keeps every file, the older
        // builds' gone.
        async keptOffline() {
            for (;;) {
                const names = (await caches.keys()).filter((name) => name.startsWith("miravelle-"));
                const registration = await navigator.serviceWorker.getRegistration();
                if (names.length === 1 && names[0] === "miravelle-" + build.build &&
                    registration && registration.active && navigator.serviceWorker.controller) {
                    return true;
                }
                await new Promise((resolve) => setTimeout(resolve, 100));
            }
        },
    };

    // --- the module -----------------------------------------------------------------------------

    // The page runs this script once its canvas, dialogs and bar are in.
    dialog.element = document.getElementById("leave");
    progress.element = document.getElementById("loading");
    progress.fill = progress.element && progress.element.querySelector(".fill");
    document.getElementById("leave-no").addEventListener("click", () => dialog.close());
    document.getElementById("leave-yes").addEventListener("click", leave);
    document.getElementById("again").addEventListener("click", () => window.location.reload());
    words.apply();
    progress.update();
    assets.start();
    pictures.start();

    window.Module = module = {
        canvas: document.getElementById("canvas"),
        print: gameLogLine,
        printErr: gameLogLine,
        locateFile: (file) => (file.endsWith(".wasm") ? build.wasm : file),
        instantiateWasm,
        preRun: [() => {
            assets.makeFolder();
            storage.mount();
        }],
        onAbort: (what) => console.error("miravelle: the game stopped: " + what),
    };
    setTimeout(() => sound.make(), 0);
    const program = document.createElement("script");
    program.src = build.js;
    program.async = true;
    document.body.appendChild(program);
})();
