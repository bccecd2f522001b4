// The page as the app a parent keeps on a phone: the game's shape on every screen, a progress
// bar at once, saves that two tabs and a full quota do not lose, the host's words in the
// player's language, sharing that always does something, a quiet console, a server that sends
// validators and compressed files and says when its port is taken, and a home-screen app that
// plays offline and takes a new build whole. Part of the page test (page_test.mjs).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { PNG } from "pngjs";

import { serve } from "../../web/serve.mjs";
import { check, logged, openPage, pixel, readPng, wait } from "./checks.mjs";
import { launchChromium } from "./page_driver.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.join(here, "..", "..");

// The game's shape, its height over its width: the design size's under the 0.85 squeeze.
const kGameShape = (1024 / 768) / 0.85;
// The bars' blend, from the top of the window to its bottom (index.html).
const kBarTop = [206, 147, 216];
const kBarBottom = [244, 143, 177];

// Routes from launch, on the test clock.
const kToTheMenu = "wait 3.5";
const kCapture = "wait 3.1\nstep press play\nwait 1.2\nstep open the photo tile\nwait 1.6\ntap 85 731\nwait 1.0";
const kChooseFrench = "wait 3.1\nstep open the language popup\nwait 2.2\ntap 180 561\nwait 1.2";

const near = (a, b, levels) => a.every((value, i) => Math.abs(value - b[i]) <= levels);
const xLines = (seen) => seen.lines.filter((line) => line.startsWith("x= ")).length;

async function canvasBox(page) {
    return await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const r = canvas.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height,
            pixelsWide: canvas.width, pixelsHigh: canvas.height, windowWidth: innerWidth,
            windowHeight: innerHeight };
    });
}

// The page follows a resize on its next frames: steps them until the canvas has.
async function untilTheCanvasFollows(driver, scale) {
    for (let tries = 0; tries < 100; ++tries) {
        await driver.step(1);
        const box = await canvasBox(driver.page);
        if (Math.abs(box.pixelsWide - box.width * scale) <= 1) return box;
        await wait(50);
    }
    return await canvasBox(driver.page);
}

/** The box of the main menu's video button, a violet disc at (100, 200) under the 0.85
 *  squeeze, in a screenshot of device pixels. */
function videoButtonBox(shot, box, scale) {
    const centreX = (box.left + (100 / 768) * box.width) * scale;
    const centreY = (box.top + ((1024 - (512 + (200 - 512) * 0.85)) / 1024) * box.height) * scale;
    const reach = 0.12 * box.width * scale;
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (let y = Math.max(0, Math.round(centreY - reach)); y < Math.min(shot.height, centreY + reach); ++y) {
        for (let x = Math.max(0, Math.round(centreX - reach)); x < Math.min(shot.width, centreX + reach); ++x) {
            const [, g, b] = pixel(shot, x, y);
            if (b - g <= 25) continue;  // not violet: grass, sky, the white camera
            left = Math.min(left, x), right = Math.max(right, x);
            top = Math.min(top, y), bottom = Math.max(bottom, y);
        }
    }
    return { across: right - left + 1, down: bottom - top + 1 };
}

// A finger at `x`, `y` (CSS pixels of the window), down and up.
async function touchAt(driver, x, y) {
    const point = [{ x, y, id: 0 }];
    await driver.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
    await driver.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

/** A phone (390 x 844 at 3 device pixels to a CSS pixel), a tablet (820 x 1180 at 2) and the
 *  phone turned on its side, one after the other on one page: the game keeps its shape in the
 *  middle, bars in the game's colours around it, the round video button round and the same
 *  share of the game's width; a touch on a bar reaches nothing, and a touch on Play, mapped
 *  through the game's view, leads on to the chooser. */
export async function keepsItsShape(browser, url) {
    const context = await browser.createBrowserContext();
    const sizes = [
        { name: "a phone", width: 390, height: 844, scale: 3 },
        { name: "a tablet", width: 820, height: 1180, scale: 2 },
        { name: "a phone turned on its side", width: 844, height: 390, scale: 3 },
    ];
    const { page, seen, driver } = await openPage(context, { size: sizes[0] });
    await driver.open(url);
    await driver.play(kToTheMenu, async () => {});
    const shares = [];
    for (const size of sizes) {
        await driver.resize(size);
        const box = await untilTheCanvasFollows(driver, size.scale);
        const shape = box.height / box.width;
        check(Math.abs(shape / kGameShape - 1) <= 0.05 &&
            Math.abs(box.left - (box.windowWidth - box.width) / 2) <= 1 &&
            Math.abs(box.top - (box.windowHeight - box.height) / 2) <= 1,
            `on ${size.name} the game keeps its shape in the middle of the window`,
            `${box.width} x ${box.height} at ${box.left}, ${box.top} (${shape.toFixed(3)})`);
        check(Math.abs(box.pixelsWide - box.width * size.scale) <= 1,
            `on ${size.name} the game draws at the screen's pixel density`,
            `${box.pixelsWide} pixels for ${box.width} CSS pixels`);

        const shot = readPng(await driver.screenshot());
        const blend = (y) => kBarTop.map((top, i) => top + (kBarBottom[i] - top) * (y / shot.height));
        const barPoints = box.left >= 4
            ? [[2, shot.height / 4], [2, (3 * shot.height) / 4], [shot.width - 3, shot.height / 2]]
            : box.top >= 4 ? [[shot.width / 2, 2], [shot.width / 2, shot.height - 3]] : [];
        check(barPoints.length > 0 && barPoints.every(([x, y]) => near(pixel(shot, x, y), blend(y), 12)),
            `on ${size.name} the bars are the game's lilac blending into its pink`,
            barPoints.map(([x, y]) => pixel(shot, x, y).join(",")).join(" "));
        const button = videoButtonBox(shot, box, size.scale);
        check(Math.abs(button.down / button.across - 1) <= 0.05,
            `on ${size.name} the round video button is drawn round`, `${button.across} x ${button.down}`);
        shares.push(button.across / (box.width * size.scale));

        const before = xLines(seen);
        const bar = box.left >= 4 ? [box.left / 2, box.windowHeight / 2] : [box.windowWidth / 2, box.top / 2];
        await touchAt(driver, bar[0], bar[1]);
        await driver.step(2);
        await wait(300);
        check(xLines(seen) === before, `on ${size.name} a touch on a bar reaches nothing`);
    }
    check(shares.every((share) => Math.abs(share / shares[0] - 1) <= 0.05),
        "the video button takes the same share of the game's width on every screen",
        shares.map((share) => share.toFixed(3)).join(" "));
    await driver.play("step press play\nwait 0.3", async () => {});
    check(await logged(seen, "I/host: showFullAd()"),
        "a touch on Play, on the phone turned on its side, leads on to the chooser");
    await context.close();
}

/** The progress bar is part of the page itself: with nothing but the page's own file, it
 *  shows in the game's look, and its words come in the browser's language as soon as the
 *  page's script has come, before the program. */
export async function showsItsProgressAtOnce(browser, base) {
    const context = await browser.createBrowserContext();
    const { page } = await openPage(context, { size: { width: 390, height: 844 } });
    let allowed = /^$/;
    await page.setRequestInterception(true);
    page.on("request", (request) => {
        const name = new URL(request.url()).pathname;
        if (name === "/" || allowed.test(name)) request.continue();
        else request.abort();
    });
    const bar = () => page.evaluate(() => {
        const panel = document.getElementById("loading");
        const fill = panel.querySelector(".fill").getBoundingClientRect();
        return { shown: getComputedStyle(panel).display !== "none", fillWidth: fill.width,
            fillLeft: fill.left, fillMiddle: fill.top + fill.height / 2,
            words: panel.querySelector("p").textContent };
    });
    await page.goto(base, { waitUntil: "domcontentloaded" });
    const alone = await bar();
    const shot = readPng(await page.screenshot({ type: "png" }));
    check(alone.shown && alone.fillWidth > 0 &&
        near(pixel(shot, alone.fillLeft + 2, alone.fillMiddle), [236, 64, 122], 40),
        "with the page's own file alone, the progress bar shows in the game's pink",
        JSON.stringify(alone) + " " + pixel(shot, alone.fillLeft + 2, alone.fillMiddle).join(","));

    allowed = /^\/host\.[0-9a-f]{16}\.js$/;
    await page.goto(base, { waitUntil: "domcontentloaded" });
    await page.waitForFunction("document.querySelector('#loading p').textContent !== ''",
        { timeout: 10000 }).catch(() => {});
    const worded = await bar();
    check(worded.shown && worded.words === "Loading…",
        "the page's script writes the loading text, still before the program", worded.words);
    await context.close();
}

/** The pack comes in the order a player needs it: the splash's picture before any other, the
 *  main menu's before the chooser's; and the game waits only where a screen needs what has not
 *  come: Play, with a tile of the chooser held back, leaves the main menu up with the bar over
 *  it, taking no touch, and the chooser comes as soon as it is here. */
export async function waitsForAScreensPicturesOnlyThere(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, seen, driver } = await openPage(context);
    // The page's files by where it fetches them.
    const entry = (await get(new URL("/", url).href)).body.toString();
    const list = /"files":"([^"]+)"/.exec(entry)[1];
    const files = new Map(JSON.parse((await get(new URL("/" + list, url).href)).body.toString()).files
        .map((file) => [file.url, file.name]));
    const tiles = /^Level-3\.png$/;
    const asked = [];
    const held = [];
    let holding = (name) => tiles.test(name);
    await page.setRequestInterception(true);
    page.on("request", (request) => {
        const where = new URL(request.url()).pathname.slice(1);
        const name = files.get(where);
        if (name) asked.push(name);
        if (name && holding(name)) held.push(request);
        else request.continue();
    });
    await driver.open(url, { allFiles: false });
    // Every file but the tiles, then the menu and Play.
    await page.waitForFunction((pattern) => [...Miravelle.assets.list.keys()]
        .filter((name) => !new RegExp(pattern).test(name))
        .every((name) => Miravelle.assets.state.get(name) === "here"), { timeout: 60000 }, tiles.source);
    await driver.play(kToTheMenu + "\nstep press play\nwait 1.5", async () => {});
    const waiting = await page.evaluate(() => ({ waiting: document.body.classList.contains("waiting"),
        bar: getComputedStyle(document.getElementById("loading")).display,
        words: document.querySelector("#loading p").textContent }));
    const before = seen.lines.filter((line) => line.startsWith("x= ")).length;
    await driver.play("step open the language popup\nwait 0.5", async () => {});
    check(waiting.waiting && waiting.bar !== "none" && waiting.words === "Loading…" &&
        !seen.lines.includes("I/host: showFullAd()") &&
        seen.lines.filter((line) => line.startsWith("x= ")).length === before,
        "with a tile of the chooser not yet come, Play leaves the menu up under the bar, taking no touch",
        JSON.stringify(waiting));
    holding = () => false;
    held.forEach((request) => request.continue());
    // The test's clock runs no frame by itself: the files come first, then the frames.
    await page.waitForFunction("Miravelle.test.assetsComplete()", { timeout: 60000 }).catch(() => {});
    await driver.play("wait 1.0", async () => {});
    const shown = await logged(seen, "I/host: showFullAd()");
    const after = await page.evaluate(() => ({ waiting: document.body.classList.contains("waiting"),
        complete: Miravelle.test.assetsComplete(), awaited: Miravelle.assets.awaited,
        tile: Miravelle.assets.state.get("Level-3.png"), frames: Miravelle.test.frameCount() }));
    check(shown && !after.waiting, "and the chooser comes once it is here, the bar gone",
        `${held.length} held; ${JSON.stringify(after)}; the last lines: ${seen.lines.slice(-6).join(" | ")}`);
    const splash = asked.indexOf("Splash-Screen.png");
    const menu = asked.indexOf("main_bg.png");
    const chooser = asked.indexOf("level_Background.png");
    check(splash === 0 && menu > splash && (chooser < 0 || chooser > menu),
        "the splash's picture comes first, then the main menu's, before the chooser's",
        `${splash} ${menu} ${chooser}: ${asked.slice(0, 6).join(", ")}`);
    await context.close();
}

/** Two tabs open at once, each saving a file of its own: a third tab finds both (a tab that
 *  copied its whole folder to the storage used to delete what the other had saved). */
export async function savesFromSeveralTabs(browser, url) {
    const context = await browser.createBrowserContext();
    const first = await openPage(context);
    await first.driver.open(url);
    const second = await openPage(context);
    await second.driver.open(url);
    await first.page.bringToFront();
    await first.driver.play(kCapture, async () => {});
    const photo = await first.driver.savedFile("Image_Save.png");
    await second.page.bringToFront();
    await second.driver.play(kChooseFrench, async () => {});
    await second.driver.savedFile("store.txt");
    const third = await openPage(context);
    await third.driver.open(url);
    const kept = await third.driver.savedFile("Image_Save.png");
    const store = await third.driver.savedFile("store.txt");
    check(photo !== null && kept !== null && kept.equals(photo) && store !== null &&
        /^set_language=4$/m.test(store.toString()),
        "two tabs each save a file of their own, and a third tab finds both",
        `photo ${kept ? kept.length : "missing"}, store.txt ${store ? store.toString().trim() : "missing"}`);
    await context.close();
}

/** A player's saves from before this build (which mirrored its folder into IndexedDB "/data")
 *  are kept: the language and the photo are there on the first visit of the new page. */
export async function keepsAnEarlierVersionsSaves(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, driver } = await openPage(context);
    const photo = PNG.sync.write(new PNG({ width: 4, height: 4 }));
    // Written as the earlier build's file system mirror wrote it, from a page of the origin.
    await page.goto(new URL("/none", url).href);
    await page.evaluate((bytes) => new Promise((resolve, reject) => {
        const request = indexedDB.open("/data", 21);
        request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA");
        request.onsuccess = () => {
            const store = request.result.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA");
            store.put({ timestamp: new Date(), mode: 16877 }, "/data");
            store.put({ timestamp: new Date(), mode: 33206,
                contents: new TextEncoder().encode("set_language=4\n") }, "/data/store.txt");
            store.put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) },
                "/data/Image_Save.png");
            store.transaction.oncomplete = () => { request.result.close(); resolve(); };
            store.transaction.onerror = () => reject(store.transaction.error);
        };
        request.onerror = () => reject(request.error);
    }), [...photo]);
    await driver.open(url);
    const store = await driver.savedFile("store.txt");
    const kept = await driver.savedFile("Image_Save.png");
    check(store !== null && /^set_language=4$/m.test(store.toString()) && kept !== null && kept.equals(photo),
        "the saves of an earlier version are there on the first visit of the new page");
    // And they are the page's own from then on.
    const again = await openPage(context);
    await page.evaluate(() => new Promise((resolve) => {
        const request = indexedDB.deleteDatabase("/data");
        request.onsuccess = request.onerror = () => resolve();
    }));
    await again.driver.open(url);
    const still = await again.driver.savedFile("store.txt");
    check(still !== null && /^set_language=4$/m.test(still.toString()), "and they stay when the old copy goes");
    await context.close();
}

/** With a quota of 100 KB the photo cannot be kept: the save fails in a few seconds with one
 *  console warning, the engine's failed save and its reason, and the next save is kept. */
export async function aFullQuotaRefusesThePhotoAlone(browser, url) {
    const context = await browser.createBrowserContext();
    // No service worker, whose copy of the game would fill the quota by itself.
    const { page, seen, driver } = await openPage(context, { config: { offline: false } });
    await driver.open(url);
    const usage = async () => (await page.evaluate(() => navigator.storage.estimate())).usage;
    const usedAtLoad = await usage();
    await driver.cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(url).origin,
        quotaSize: 100 * 1024 });
    const refused = /^warning: cannot save \/data\/Image_Save\.png: keeping it in the browser's storage failed: /;
    await driver.play(kCapture, async () => {});
    const asked = Date.now();
    // Refused at once or never answered, the save ends within 3 s; ample room for a busy machine.
    const said = await logged(seen, refused, 15000);
    const after = Date.now() - asked;
    const warnings = seen.messages.filter((m) => m.type === "warn" && refused.test(m.text));
    const usedAfter = await usage();
    check(said && warnings.length === 1 && after < 10000,
        "a quota of 100 KB refuses the photo with one console warning, the engine's failed save",
        warnings.map((m) => m.text).join(" | ") + ` after ${after} ms`);
    await driver.play("back\nwait 1.2\nback\nwait 1.2\n" + kChooseFrench.replace("wait 3.1\n", ""), async () => {});
    check(await logged(seen, "miravelle: store.txt is saved in the browser's storage", 10000),
        "and the next save is kept", `the origin used ${usedAtLoad} bytes at load, ${usedAfter} after the ` +
        `photo; ${seen.lines.filter((line) => /^warning/.test(line)).join(" | ")}`);
    const later = await openPage(context);
    await later.driver.open(url);
    const store = await later.driver.savedFile("store.txt");
    check(store !== null && /^set_language=4$/m.test(store.toString()) &&
        (await later.driver.savedFile("Image_Save.png")) === null,
        "a later tab finds the language and no half photo", store ? store.toString().trim() : "missing");
    await context.close();
}

/** The page's own words follow the player's language: the loading text before the game, the
 *  exit question, its answers and the farewell; in Arabic they read from the right. */
export async function speaksThePlayersLanguage(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, driver } = await openPage(context);
    await driver.cdp.send("Emulation.setUserAgentOverride", {
        userAgent: await browser.userAgent(), acceptLanguage: "fr-FR,fr" });
    // The program held back, so the loading text stays up.
    await page.setRequestInterception(true);
    let held = null;
    page.on("request", (request) => {
        if (/\.wasm$/.test(new URL(request.url()).pathname) && held === null) held = request;
        else request.continue();
    });
    await page.goto(url, { waitUntil: "domcontentloaded" });
    await page.waitForFunction("document.querySelector('#loading p').textContent !== ''", { timeout: 10000 })
        .catch(() => {});
    const loading = await page.evaluate("document.querySelector('#loading p').textContent");
    check(loading === "Chargement…", "a French browser's loading text is French", loading);
    for (let i = 0; i < 100 && held === null; ++i) await wait(50);
    if (held) held.continue();
    await page.waitForFunction("window.Miravelle && Miravelle.running", { timeout: 60000 });
    await page.waitForFunction("Miravelle.test.assetsComplete()", { timeout: 60000 });
    await driver.play(kToTheMenu + "\nback\nwait 0.1", async () => {});
    const question = await page.evaluate(() => [...document.querySelectorAll("#leave [data-word]")]
        .map((element) => element.textContent).join(" | "));
    check(question === "Veux-tu quitter le jeu ? | Non | Oui", "the exit question and its answers are French",
        question);
    await page.click("#leave-yes");
    const farewell = await page.evaluate(() => [...document.querySelectorAll("#goodbye [data-word]")]
        .map((element) => element.textContent).join(" | "));
    check(farewell === "À bientôt ! | Rejouer", "and so is the farewell", farewell);
    await context.close();

    // Arabic chosen in the game's popup: the question speaks it, from the right.
    const arabic = await browser.createBrowserContext();
    const again = await openPage(arabic);
    await again.driver.open(url);
    await again.driver.play("wait 3.1\nstep open the language popup\nwait 2.2\ntap 180 706\nwait 2.2\nback\nwait 0.1",
        async () => {});
    const asked = await again.page.evaluate(() => ({ dir: document.getElementById("leave").dir,
        text: document.getElementById("leave-question").textContent }));
    check(asked.dir === "rtl" && asked.text === "هل تريد مغادرة اللعبة؟",
        "with Arabic chosen in the game, the question is Arabic and reads from the right", JSON.stringify(asked));
    await arabic.close();
}

/** With the Web Share API, the photo's buttons share the saved picture as a file and the
 *  game's link as a link, and the settings' share button the link. */
export async function sharesThroughTheShareSheet(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, driver } = await openPage(context);
    await page.evaluateOnNewDocument(() => {
        window.sharedThings = [];
        navigator.canShare = () => true;
        navigator.share = async (what) => {
            window.sharedThings.push({ title: what.title, url: what.url,
                files: (what.files || []).map((file) => [file.name, file.type, file.size]) });
        };
    });
    await driver.open(url);
    await driver.play(kCapture + "\ntap 260 315\nwait 0.5", async () => {});
    const photo = await driver.savedFile("Image_Save.png");
    await page.waitForFunction("window.sharedThings.length > 0", { timeout: 10000 }).catch(() => {});
    const link = new URL(url).origin + "/";
    const [first] = await page.evaluate("window.sharedThings");
    check(first && first.files.length === 1 && first.files[0][0] === "Image_Save.png" &&
        first.files[0][1] === "image/png" && photo && first.files[0][2] === photo.length && first.url === link,
        "the photo's share button shares the photo as a file and the game's link", JSON.stringify(first));
    await driver.open(url);
    await driver.play("wait 3.1\nstep open the main menu's settings row\nwait 1.5\ntap 700 553\nwait 0.5", async () => {});
    await page.waitForFunction("window.sharedThings.length > 0", { timeout: 10000 }).catch(() => {});
    const [second] = await page.evaluate("window.sharedThings");
    check(second && second.url === link && second.files.length === 0,
        "the settings' share button shares the game's link", JSON.stringify(second));
    await context.close();
}

/** On its own clock the page decodes its pictures in its worker, and plays on with one warning
 *  when the worker's program cannot be fetched: the game decodes them itself. */
export async function decodesItsPicturesInAWorker(browser, base) {
    for (const workerBlocked of [false, true]) {
        const context = await browser.createBrowserContext();
        const { page, seen } = await openPage(context);
        if (workerBlocked) {
            await page.setRequestInterception(true);
            page.on("request", (request) => (/\/decoder\.[0-9a-f]+\.(js|wasm)$/.test(request.url())
                ? request.abort() : request.continue()));
        }
        await page.goto(base + "?seed=1");
        const menu = await logged(seen, "I/host: showChartboost_FULLAD()", 60000);
        const pictures = await page.evaluate(() => ({ answered: Miravelle.pictures.answered,
            lost: Miravelle.pictures.lost || !Miravelle.pictures.available() }));
        const warnings = seen.messages.filter((m) => m.type === "warn" && /picture worker/.test(m.text));
        if (!workerBlocked) {
            check(menu && pictures.answered > 0 && !pictures.lost && warnings.length === 0,
                "on its own clock the page's pictures are decoded in its worker, and the main menu shows",
                `${JSON.stringify(pictures)}; ${warnings.map((m) => m.text).join(" | ")}`);
        } else {
            check(menu && pictures.answered === 0 && pictures.lost && warnings.length === 1 && seen.errors.length === 0,
                "with the worker's program missing, the main menu shows all the same, with one warning",
                `${JSON.stringify(pictures)}; ${warnings.map((m) => m.text).join(" | ")}; ${seen.errors.join(" | ")}`);
        }
        await context.close();
    }
}

/** Without the whole log asked for, a visit writes only warnings and errors. */
export async function keepsTheConsoleQuiet(browser, url) {
    const context = await browser.createBrowserContext();
    const { seen, driver } = await openPage(context, { config: { verbose: false } });
    await driver.open(url);
    await driver.play(kChooseFrench + "\nstep press play\nwait 1.2\nstep open the makeup tile\nwait 1.6\n" +
        "tap 150 238\nwait 1.2\ntap 715 765\nwait 1.0\ndrag 300 500 500 600 40 0.7\nwait 0.5", async () => {});
    await wait(500);
    const chatter = seen.messages.filter((m) => m.type !== "warn" && m.type !== "error");
    check(chatter.length === 0, "a visit writes only warnings and errors to the console",
        `${chatter.length} lines, the first: ${chatter.slice(0, 3).map((m) => m.text).join(" | ")}`);
    await context.close();
}

function get(url, headers = {}) {
    return new Promise((resolve, reject) => {
        http.get(url, { headers }, (response) => {
            const chunks = [];
            response.on("data", (chunk) => chunks.push(chunk));
            response.on("end", () => resolve({ status: response.statusCode, headers: response.headers,
                body: Buffer.concat(chunks) }));
        }).on("error", reject);
    });
}

function decoded(answer) {
    const encoding = answer.headers["content-encoding"];
    if (encoding === "br") return zlib.brotliDecompressSync(answer.body);
    if (encoding === "gzip") return zlib.gunzipSync(answer.body);
    return answer.body;
}

/** serve.mjs answers with validators, keeps what is named by its hash for good and the page's
 *  entry never, sends compressed files to a browser that takes them, and hides dot files;
 *  the build wrote the compressed copies for a static host. */
export async function serverSendsValidatorsAndCompressedFiles(base, pageDir) {
    const entry = fs.readFileSync(path.join(pageDir, "index.html"));
    const wasm = /"wasm":"([^"]+)"/.exec(entry.toString())[1];
    const index = await get(base, { "accept-encoding": "gzip, deflate, br" });
    check(index.status === 200 && index.headers["content-encoding"] === "br" &&
        decoded(index).equals(entry) && index.headers["cache-control"] === "no-cache" &&
        Boolean(index.headers.etag) && Boolean(index.headers["last-modified"]),
        "the page's entry comes compressed, with validators, asked for again each time",
        JSON.stringify(index.headers));
    const program = await get(base + wasm, { "accept-encoding": "gzip" });
    check(program.status === 200 && program.headers["content-encoding"] === "gzip" &&
        decoded(program).equals(fs.readFileSync(path.join(pageDir, wasm))) &&
        /immutable/.test(program.headers["cache-control"]),
        "the program, named by its hash, comes compressed and may be kept for good",
        JSON.stringify(program.headers));
    const again = await get(base + wasm, { "if-none-match": program.headers.etag });
    const since = await get(base, { "if-modified-since": index.headers["last-modified"] });
    check(again.status === 304 && again.body.length === 0 && since.status === 304,
        "a browser that has a file gets 304 Not Modified", `${again.status} ${since.status}`);
    const picture = fs.readdirSync(path.join(pageDir, "assets")).find((name) => name.endsWith(".png"));
    const png = await get(base + "assets/" + picture, { "accept-encoding": "br, gzip" });
    check(png.status === 200 && !png.headers["content-encoding"], "a picture comes as it is, compressed already");
    check((await get(base + ".inputs.json")).status === 403, "a dot file is not served");
    check(fs.existsSync(path.join(pageDir, wasm + ".br")) && fs.existsSync(path.join(pageDir, wasm + ".gz")) &&
        !fs.existsSync(path.join(pageDir, "assets", picture + ".gz")),
        "the build writes compressed copies beside what is worth compressing, for a static host");
}

/** `./scripts/web.sh` on a port another program holds: its server says so in one line, and
 *  how to choose another. */
export async function aBusyPortSaysSoInOneLine(pageDir) {
    const holder = await serve(pageDir, "127.0.0.1", 0);
    const port = holder.address().port;
    const run = spawnSync("node", [path.join(source, "web", "serve.mjs"), pageDir, "127.0.0.1", String(port)],
        { encoding: "utf8", timeout: 20000 });
    holder.close();
    const lines = run.stderr.trim().split("\n");
    check(run.status === 1 && lines.length === 1 && lines[0].includes(`port ${port}`) &&
        lines[0].includes("--port"), "a busy port is said in one line, with how to choose another",
        JSON.stringify(run.stderr));
}

// A server for `folder` on `port`, whose connections end with it.
async function serveOn(folder, port) {
    const server = await serve(folder, "127.0.0.1", port);
    return { server, stop: () => new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
    }) };
}

/** On a browser of its own: the page installs as an app (no installability errors), keeps
 *  the whole build for offline play (with the server stopped, a reload draws the menu and
 *  Play opens the chooser), and after a rebuild with one changed file the next load runs the
 *  new build whole, which the service worker then keeps in place of the old. */
export async function playsOfflineAndTakesANewBuildWhole(chromium, pageDir, out) {
    const work = path.join(out, "offline");
    fs.rmSync(work, { recursive: true, force: true });
    fs.mkdirSync(work, { recursive: true });
    let live = await serveOn(pageDir, 0);
    const port = live.server.address().port;
    const url = `http://127.0.0.1:${port}/?clock=manual&seed=1`;
    const { browser, profile } = await launchChromium(chromium);
    try {
        const { page, seen, driver } = await openPage(browser);
        await driver.open(url);
        await page.evaluate(() => Miravelle.test.keptOffline());
        const installable = await driver.cdp.send("Page.getInstallabilityErrors");
        check(installable.installabilityErrors.length === 0, "DevTools finds the page installable",
            JSON.stringify(installable.installabilityErrors));
        const manifest = await driver.cdp.send("Page.getAppManifest");
        check(manifest.errors.length === 0 && /"display": "standalone"/.test(manifest.data) &&
            /"orientation": "portrait"/.test(manifest.data) && /192x192/.test(manifest.data) &&
            /512x512/.test(manifest.data), "its manifest names the game, its icons, portrait and standalone",
            JSON.stringify(manifest.errors));

        await live.stop();
        const before = seen.lines.length;
        await driver.open(url);
        await driver.play(kToTheMenu, async () => {});
        const menu = seen.lines.slice(before).includes("I/host: showChartboost_FULLAD()");
        await driver.play("step press play\nwait 0.3", async () => {});
        check(menu && await logged(seen, "I/host: showFullAd()"),
            "with the server stopped, a reload draws the main menu and Play opens the chooser");

        // A rebuild with one picture changed: the splash shows the main menu's background.
        const inputs = JSON.parse(fs.readFileSync(path.join(pageDir, ".inputs.json"), "utf8"));
        const pack = path.join(work, "pack");
        fs.cpSync(inputs.assets, pack, { recursive: true });
        const changed = fs.readFileSync(path.join(pack, "main_bg.png"));
        fs.writeFileSync(path.join(pack, "Splash-Screen.png"), changed);
        const rebuilt = path.join(work, "rebuilt");
        const made = spawnSync("node", [path.join(inputs.source, "finish_page.mjs"), "--program", inputs.program,
            "--assets", pack, "--source", inputs.source, "--out", rebuilt], { encoding: "utf8" });
        if (!check(made.status === 0, "the page is rebuilt with one file changed", made.stderr)) return;
        const newBuild = /"build":"([0-9a-f]+)"/.exec(fs.readFileSync(path.join(rebuilt, "index.html"), "utf8"))[1];
        const newFiles = new Set([...fs.readFileSync(path.join(rebuilt, "sw.js"), "utf8")
            .matchAll(/"([^"]+\.[a-z0-9]+)"/g)].map((m) => m[1]));

        live = await serveOn(rebuilt, port);
        await driver.open(url);
        const runs = await page.evaluate(() => ({ build: Miravelle.build,
            splash: Miravelle.test.readAsset("Splash-Screen.png"),
            fetched: performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname.slice(1)) }));
        const foreign = runs.fetched.filter((name) => name !== "" && name !== "sw.js" && !newFiles.has(name));
        check(runs.build === newBuild && Buffer.from(runs.splash).equals(changed) && foreign.length === 0,
            "after the rebuild, the next load runs the new build whole",
            `build ${runs.build} for ${newBuild}; files of no build of it: ${foreign.join(", ")}`);
        await page.evaluate(() => Miravelle.test.keptOffline());
        await live.stop();
        await driver.open(url);
        const offline = await page.evaluate(() => ({ build: Miravelle.build,
            splash: Miravelle.test.readAsset("Splash-Screen.png") }));
        check(offline.build === newBuild && Buffer.from(offline.splash).equals(changed),
            "and offline the new build plays, kept in place of the old", offline.build);
    } finally {
        await live.stop().catch(() => {});
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}
