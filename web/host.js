// The page's side of the game: the module's set-up (canvas, console, saves that last), the
// host that answers the game's bridge, the exit question, the back button, sound at the first
// touch, and the hooks a test drives the page through. The page sets MiravelleConfig first.
"use strict";

(function () {
    const config = window.MiravelleConfig || {};
    const links = config.links || {};
    const params = new URLSearchParams(window.location.search);
    const savesFolder = "/data";
    const pictureFile = "Image_Save.png";

    // A number the test hands over (?seed=N), so a page repeats a native run's reactions.
    function seedParameter() {
        const text = params.get("seed");
        return text !== null && /^[0-9]{1,15}$/.test(text) ? Number(text) : null;
    }

    const Miravelle = {
        // ?clock=manual: the page runs no frame by itself; a test steps the clock.
        manualClock: params.get("clock") === "manual",
        seed: seedParameter(),
        firstFrameMs: null,
        // Set once the game has launched and its frame loop is the browser's.
        running: false,
    };
    window.Miravelle = Miravelle;

    let module = null;
    let left = false;

    // --- the console ----------------------------------------------------------------------

    function say(line) {
        console.log("miravelle: " + line);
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
        } else {
            console.log(line);
        }
    }

    // --- saves that last --------------------------------------------------------------------

    // The writable folder is a memory file system copied to IndexedDB. A save is reported done
    // (one console line) once IndexedDB holds it; a browser that refuses storage gets one
    // line and the game plays on without keeping anything.
    const storage = {
        available: false,
        refused: false,
        running: false,
        waiting: [],
        settledCallbacks: [],

        refuse(reason) {
            if (this.refused) return;
            this.refused = true;
            this.available = false;
            warn("this browser keeps no saves (" + reason + "); the game plays on without saving");
        },

        // Called by the game once a file is whole in the folder.
        sync(path) {
            if (!this.available) return;
            this.waiting.push(path.split("/").pop());
            this.next();
        },

        next() {
            if (this.running) return;
            if (this.waiting.length === 0) {
                const callbacks = this.settledCallbacks;
                this.settledCallbacks = [];
                callbacks.forEach((callback) => callback());
                return;
            }
            const files = [...new Set(this.waiting)];
            this.waiting = [];
            this.running = true;
            module.FS.syncfs(false, (error) => {
                this.running = false;
                if (error) {
                    this.refuse(String(error.message || error));
                } else {
                    files.forEach((file) => say(file + " is saved in the browser's storage"));
                }
                this.next();
            });
        },

        // Resolves once every save asked for so far is in IndexedDB (or storage was refused).
        settled() {
            return new Promise((resolve) => {
                if (!this.running && this.waiting.length === 0) {
                    resolve();
                } else {
                    this.settledCallbacks.push(resolve);
                }
            });
        },

        // Before the game starts: the folder and what IndexedDB kept from earlier visits.
        mount() {
            const FS = module.FS;
            FS.mkdir(savesFolder);
            try {
                if (!window.indexedDB) throw new Error("no IndexedDB");
                FS.mount(FS.filesystems.IDBFS, {}, savesFolder);
            } catch (error) {
                this.refuse(String(error.message || error));
                return;
            }
            module.addRunDependency("miravelle-saves");
            let done = false;
            const start = (reason) => {
                if (done) return;
                done = true;
                if (reason) this.refuse(reason);
                else this.available = true;
                module.removeRunDependency("miravelle-saves");
            };
            // A browser that never answers is one that refuses: the game does not wait long.
            const patience = setTimeout(() => start("IndexedDB did not answer"), 3000);
            FS.syncfs(true, (error) => {
                clearTimeout(patience);
                start(error ? String(error.message || error) : null);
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

    // The photo's share buttons: the saved picture through the system's share sheet where
    // the browser has one for files, else a download.
    async function sharePicture() {
        let bytes = null;
        try {
            bytes = module.FS.readFile(savesFolder + "/" + pictureFile);
        } catch (error) {
            warn("no saved picture to share yet");
            return;
        }
        const file = new File([bytes], pictureFile, { type: "image/png" });
        if (navigator.canShare && navigator.canShare({ files: [file] })) {
            try {
                await navigator.share({ files: [file], title: document.title });
                return;
            } catch (error) {
                if (error.name === "AbortError") return;  // the player closed the sheet
                warn("sharing failed (" + error.message + "); downloading instead");
            }
        }
        download(file);
    }

    async function shareGame() {
        const url = links.share || window.location.href;
        if (navigator.share) {
            try {
                await navigator.share({ title: document.title, url: url });
            } catch (error) {
                if (error.name !== "AbortError") warn("sharing failed (" + error.message + ")");
            }
        }
    }

    // --- the host -----------------------------------------------------------------------------

    const standIn = () => {};
    // Every host method the game's bridge may call, by name, with its signature. The game
    // writes each request to the console itself; ads are stand-ins that do nothing more.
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
        measureFrames: (frames) => module._web_measure_frames(frames),
        // The steps of a replay script, as the native runner would take them (null when it
        // has unreadable lines).
        replayPlan(script) {
            const size = module.lengthBytesUTF8(script) + 1;
            const text = module._malloc(size);
            module.stringToUTF8(script, text, size);
            const plan = module._web_replay_plan(text);
            module._free(text);
            if (!plan) return null;
            const json = module.UTF8ToString(plan);
            module._free(plan);
            return JSON.parse(json);
        },
        readSavedFile: (name) => Array.from(module.FS.readFile(savesFolder + "/" + name)),
        savesSettled: () => storage.settled(),
        dialogShown: () => dialog.shown(),
        answerDialog: (yes) => (yes ? leave() : dialog.close()),
    };

    // --- the module -----------------------------------------------------------------------------

    // The page loads this script after its canvas and dialogs.
    dialog.element = document.getElementById("leave");
    document.getElementById("leave-no").addEventListener("click", () => dialog.close());
    document.getElementById("leave-yes").addEventListener("click", leave);
    document.getElementById("again").addEventListener("click", () => window.location.reload());

    window.Module = module = {
        canvas: document.getElementById("canvas"),
        print: (line) => console.log(line),
        printErr: gameLogLine,
        preRun: [() => storage.mount()],
        onAbort: (what) => console.error("miravelle: the game stopped: " + what),
    };
})();
