// The page in a real browser: headless Chromium, driven over the DevTools protocol, plays the
// typical visit with real touch events on a test clock, and its pictures are compared with
// the native runner's pictures of the same replay. Then: a reload keeps the language and the
// photo, the console shows no error, a hidden tab runs no frames, and the phone app's checks
// (phone_app.mjs): the game's shape on a phone, a tablet and a phone turned on its side, the
// home-screen app that plays offline and takes a new build whole, the progress bar, saves
// from several tabs and a full quota, the host's words in the player's language, sharing, a
// quiet console and the server.
//
//     node tests/web/page_test.mjs --page build/test/web --runner build/test/desktop/miravelle \
//         --out build/test/page_test
//
// Chromium is the one named by MIRAVELLE_CHROMIUM, else the first of chromium or
// chromium-browser on PATH. Exit status 0 when every check held.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "../../web/serve.mjs";
import { check, difference, logged, matches, openPage, readPng, results, wait } from "./checks.mjs";
import { findChromium, kGameWindow, launchChromium } from "./page_driver.mjs";
import * as phoneApp from "./phone_app.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

// --- the command line -------------------------------------------------------------------

function options() {
    const args = process.argv.slice(2);
    const found = {
        page: "build/test/web",
        runner: "build/test/desktop/miravelle",
        out: "build/test/page_test",
        visit: path.join(here, "typical_visit.replay"),
        revisit: path.join(here, "return_visit.replay"),
        language: path.join(here, "browser_language.replay"),
    };
    for (let i = 0; i < args.length; i += 2) {
        const key = args[i].replace(/^--/, "");
        if (!(key in found) || i + 1 >= args.length) {
            console.error("page test: unknown option " + args[i]);
            process.exit(2);
        }
        found[key] = args[i + 1];
    }
    return found;
}

// --- the native run -------------------------------------------------------------------------

function runNative(opts, script, shots, data, language = "en") {
    execFileSync(path.resolve(opts.runner), ["--headless", "--window",
        `${kGameWindow.width}x${kGameWindow.height}`, "--script", script, "--shots", shots,
        "--data-dir", data, "--seed", "1", "--lang", language,
        "--log", path.join(data, "miravelle.log")], {
        env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
        stdio: ["ignore", "ignore", "pipe"],
    });
}

// --- the page -------------------------------------------------------------------------------

async function compareShots(driver, script, nativeShots, out) {
    await driver.play(fs.readFileSync(script, "utf8"), async (name, png) => {
        fs.writeFileSync(path.join(out, "page", name), png);
        const nativePath = path.join(nativeShots, name);
        if (!check(fs.existsSync(nativePath), `the native runner saved ${name}`)) return;
        const found = difference(readPng(png), readPng(fs.readFileSync(nativePath)),
            path.join(out, "diff", name));
        check(matches(found), `${name} matches the native picture`, found.text);
    });
}

// --- the test -------------------------------------------------------------------------------

// The photo's share button after a capture: without a share sheet (headless Chromium on
// Linux has none) the saved picture is downloaded, byte for byte, and the game's link is
// copied, with a note on the page saying both.
async function shareDownloadsThePicture(driver, photo, out, base) {
    const downloads = path.join(out, "downloads");
    fs.mkdirSync(downloads, { recursive: true });
    await driver.cdp.send("Browser.setDownloadBehavior", { behavior: "allow",
        downloadPath: downloads });
    // The popup's Facebook button, where the photo view's squeeze draws it.
    await driver.play("tap 260 315\nwait 0.2", async () => {});
    const file = path.join(downloads, "Image_Save.png");
    for (let i = 0; i < 150 && !fs.existsSync(file); i++) await wait(100);
    check(fs.existsSync(file) && photo !== null && fs.readFileSync(file).equals(photo),
        "the photo's share button downloads Image_Save.png");
    await driver.page.waitForFunction("document.getElementById('note').classList.contains('shown')",
        { timeout: 10000 }).catch(() => {});
    const note = await driver.page.evaluate("document.getElementById('note').textContent");
    // In the language the visit chose.
    check(note === "La photo est dans tes téléchargements · Le lien du jeu est copié",
        "and a note in the game's language says the photo is in the downloads and the link copied", note);
    const copied = await driver.page.evaluate(() => navigator.clipboard.readText()).catch((e) => String(e));
    check(copied === base, "the game's link is what is copied", copied);
}

// Every host method the bridge may call, by the name and signature of its table, is one the
// page's host has.
async function hostHasEveryMethod(page) {
    const table = fs.readFileSync(path.join(here, "..", "..", "bridge", "AdmobHelper.cpp"), "utf8");
    const rows = [...table.matchAll(/\{Op::\w+, "(\w+)", "(\(J?\)V)"/g)].map((m) => [m[1], m[2]]);
    const missing = await page.evaluate((all) => all.filter(([method, signature]) =>
        !Miravelle.host.has(method, signature)).map(([method]) => method), rows);
    check(rows.length >= 30 && missing.length === 0,
        `the page's host has every one of the bridge's ${rows.length} host methods`,
        missing.join(", "));
}

// The host's links, the exit question and the back button, on the main menu.
async function hostAnswers(browser, url, base) {
    const { page, seen, driver } = await openPage(browser);
    await driver.open(url);
    await hostHasEveryMethod(page);
    const rateLink = base + "host.js?rate";
    await page.evaluate((link) => { MiravelleConfig.links.rate = link; }, rateLink);
    const opened = browser.waitForTarget((target) => target.url() === rateLink, { timeout: 15000 })
        .then((target) => target, () => null);
    // The settings row, then rate (a link is set) and more games (none is).
    await driver.play("wait 3.1\nstep open the main menu's settings row\nwait 1.5\ntap 700 349\nwait 1.0", async () => {});
    const rated = await opened;
    check(rated !== null, "rate opens the link the page's config names");
    // The link's tab is in front, as on a phone; the player comes back to the game.
    if (rated) await (await rated.page()).close();
    await page.bringToFront();
    const tabs = (await browser.pages()).length;
    await driver.play("tap 700 656\nwait 0.3", async () => {});
    check(await logged(seen, "I/host: moreGames()"),
        "more games without a link only logs its request");
    await wait(300);
    check((await browser.pages()).length === tabs, "more games without a link opens nothing");

    await driver.play("back\nwait 0.1", async () => {});
    check(await page.evaluate("Miravelle.test.dialogShown()"),
        "the back key on the main menu shows the exit question in the page");
    const before = seen.lines.filter((line) => line.startsWith("x= ")).length;
    await driver.play("step press play\nwait 1.2", async () => {});
    check(seen.lines.filter((line) => line.startsWith("x= ")).length === before,
        "while the question is up the game gets no touch");
    await driver.key("Escape", "Escape");
    check(!(await page.evaluate("Miravelle.test.dialogShown()")), "Esc answers no");

    // The back button, and the page's answer to it, before the next frame.
    await page.evaluate(() => new Promise((resolve) => {
        addEventListener("popstate", () => setTimeout(resolve, 0), { once: true });
        history.back();
    }));
    await driver.step(2);
    check(await page.evaluate("Miravelle.test.dialogShown()"),
        "the browser's back button is the game's back key");
    await page.click("#leave-yes");
    check(await page.evaluate("document.body.classList.contains('left')"),
        "yes leaves the game");
    check(seen.errors.length === 0, "the host's answers put no error on the console",
        seen.errors.join(" | "));
    await page.close();
}

// Nothing stored and a browser in French: the title follows the browser's languages.
async function browserLanguage(browser, url, script, nativeShots, out) {
    const context = await browser.createBrowserContext();
    const { driver } = await openPage(context);
    await driver.cdp.send("Emulation.setUserAgentOverride", {
        userAgent: await browser.userAgent(), acceptLanguage: "fr-FR,fr" });
    await driver.open(url);
    check(await driver.page.evaluate("navigator.language") === "fr-FR",
        "the browser's language is French");
    await compareShots(driver, script, nativeShots, out);
    await context.close();
}

// A phone's browser holds the sound back until a touch, and may hold it back again (a call,
// another tab): the game plays on silent meanwhile, and the next finger lifted starts the
// sound. Headless Chromium lets sound start at once, so the test holds it back itself, after
// a first touch has used up what SDL listens for once.
async function soundStartsAtATouch(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, seen, driver } = await openPage(context);
    await driver.open(url);
    const state = () => page.evaluate("Module.SDL2.audioContext.state");
    await driver.play("tap 384 600\nwait 0.1", async () => {});
    await page.evaluate("Module.SDL2.audioContext.suspend()");
    await driver.play("wait 3.1", async () => {});
    check(await state() === "suspended" && await logged(seen, "I/host: showChartboost_FULLAD()"),
        "held back, the sound stays off while the game goes on to the main menu");
    await driver.play("tap 384 600\nwait 0.1", async () => {});
    await page.waitForFunction("Module.SDL2.audioContext.state === 'running'", { timeout: 10000 })
        .catch(() => {});
    check(await state() === "running", "a touch starts the sound again", await state());
    check(seen.errors.length === 0, "a silent game puts no error on the console",
        seen.errors.join(" | "));
    await context.close();
}

// A browser that refuses storage: one console line, and the game plays on without saving.
async function refusedStorage(browser, url) {
    const context = await browser.createBrowserContext();
    const { page, seen, driver } = await openPage(context);
    await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, "indexedDB", { get: () => undefined });
    });
    await driver.open(url);
    // French is chosen, which saves.
    await driver.play("wait 3.1\nstep open the language popup\nwait 2.2\ntap 180 561\nwait 1.2", async () => {});
    const refusals = seen.lines.filter((line) => /keeps no saves/.test(line));
    check(refusals.length === 1, "a browser without storage gets one console line",
        refusals.join(" | "));
    const store = await driver.savedFile("store.txt");
    check(store !== null && /set_language=4/.test(store.toString()) && seen.errors.length === 0,
        "and the game plays on without saving", seen.errors.join(" | "));
    await context.close();
}

// The config object's grownUpsGate entry turns the game's grown-ups' gate on: rate opens the
// gate instead of reaching the page's host, and the back key closes the gate, not the game.
async function grownUpsGateFromTheConfig(browser, url) {
    const context = await browser.createBrowserContext();
    // As a page that ships to a children's store writes it in index.html.
    const { page, seen, driver } = await openPage(context, { config: { grownUpsGate: true } });
    await driver.open(url);
    // The settings row, then rate.
    await driver.play("wait 3.1\nstep open the main menu's settings row\nwait 1.5\ntap 700 349\nwait 0.5", async () => {});
    check(await logged(seen, "grown-ups' gate opens before rateUs"),
        "with grownUpsGate in the page's config, rate opens the grown-ups' gate");
    await driver.play("back\nwait 0.2", async () => {});
    check(await logged(seen, "grown-ups' gate closes: back key") &&
        !(await page.evaluate("Miravelle.test.dialogShown()")),
        "the back key closes the gate and asks no exit question");
    check(!seen.lines.includes("I/host: rateUs()"), "rating reached the page's host not at all");
    check(seen.errors.length === 0, "the gate puts no error on the console",
        seen.errors.join(" | "));
    await context.close();
}

async function main() {
    const opts = options();
    const chromium = findChromium();
    if (!chromium) {
        console.error("page test: no chromium on PATH; scripts/setup.sh installs it");
        return 1;
    }
    if (!fs.existsSync(path.join(opts.page, "index.html"))) {
        console.error(`page test: no page in ${opts.page}; ./scripts/web.sh --build makes it`);
        return 1;
    }
    const out = path.resolve(opts.out);
    fs.rmSync(out, { recursive: true, force: true });
    for (const dir of ["native", "page", "diff"]) fs.mkdirSync(path.join(out, dir), { recursive: true });

    // The native runner plays both visits on one data folder, as the page does on its storage.
    const nativeData = path.join(out, "native-data");
    runNative(opts, opts.visit, path.join(out, "native"), nativeData);
    const nativePhoto = fs.readFileSync(path.join(nativeData, "Image_Save.png"));
    runNative(opts, opts.revisit, path.join(out, "native"), nativeData);
    runNative(opts, opts.language, path.join(out, "native"), path.join(out, "native-fr"), "fr");

    const server = await serve(opts.page, "127.0.0.1", 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const testClock = base + "?clock=manual&seed=1";
    const { browser, profile } = await launchChromium(chromium);
    // The page copies the game's link for the player; the test reads it back.
    await browser.defaultBrowserContext().overridePermissions(base,
        ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    let errors = [];
    try {
        const { page, seen, driver } = await openPage(browser);
        errors = seen.errors;

        await driver.open(testClock);
        await compareShots(driver, opts.visit, path.join(out, "native"), out);
        const photo = await driver.savedFile("Image_Save.png");
        if (check(photo !== null, "the capture saved Image_Save.png in the page")) {
            fs.writeFileSync(path.join(out, "page", "Image_Save.png"), photo);
            const found = difference(readPng(photo), readPng(nativePhoto),
                path.join(out, "diff", "Image_Save.png"));
            check(matches(found), "the page's Image_Save.png matches the native one", found.text);
        }
        check(await logged(seen, "miravelle: Image_Save.png is saved in the browser's storage"),
            "the capture is reported saved once IndexedDB has it");
        await shareDownloadsThePicture(driver, photo, out, base);

        // A reload: the storage gives back the language and the photo.
        await driver.open(testClock);
        const kept = await driver.savedFile("Image_Save.png");
        check(kept !== null && photo !== null && kept.equals(photo),
            "after a reload Image_Save.png is the photo taken before it");
        const store = await driver.savedFile("store.txt");
        check(store !== null && /^set_language=4$/m.test(store.toString()),
            "after a reload store.txt keeps French", store ? store.toString().trim() : "missing");
        await compareShots(driver, opts.revisit, path.join(out, "native"), out);

        // On the browser's own clock: frames run, a hidden tab runs none, and they run again.
        await driver.open(base);
        await page.waitForFunction("Miravelle.test.frameCount() > 10", { timeout: 20000 });
        const other = await browser.newPage();
        await other.bringToFront();
        await page.waitForFunction("document.visibilityState === 'hidden'", { timeout: 15000 });
        const hiddenAt = await page.evaluate("Miravelle.test.frameCount()");
        await wait(600);
        const hiddenLater = await page.evaluate("Miravelle.test.frameCount()");
        check(hiddenLater === hiddenAt, "a hidden tab runs no frames",
            `${hiddenAt} then ${hiddenLater}`);
        check(!(await page.evaluate("Miravelle.test.loopRunning()")),
            "a hidden tab has sent the game to the background");
        await page.bringToFront();
        await other.close();
        await page.waitForFunction(`Miravelle.test.frameCount() > ${hiddenLater + 10}`,
            { timeout: 20000 }).then(() => check(true, "a tab shown again runs its frames"),
            () => check(false, "a tab shown again runs its frames"));
        check(await page.evaluate("Miravelle.test.loopRunning()"),
            "a tab shown again has brought the game to the foreground");
        check(errors.length === 0, "the console shows no errors", errors.join(" | "));
        await page.close();

        await hostAnswers(browser, testClock, base);
        await browserLanguage(browser, testClock, opts.language, path.join(out, "native"), out);
        await refusedStorage(browser, testClock);
        await grownUpsGateFromTheConfig(browser, testClock);
        await soundStartsAtATouch(browser, testClock);

        await phoneApp.keepsItsShape(browser, testClock);
        await phoneApp.showsItsProgressAtOnce(browser, base);
        await phoneApp.waitsForAScreensPicturesOnlyThere(browser, testClock);
        await phoneApp.savesFromSeveralTabs(browser, testClock);
        await phoneApp.keepsAnEarlierVersionsSaves(browser, testClock);
        await phoneApp.aFullQuotaRefusesThePhotoAlone(browser, testClock);
        await phoneApp.speaksThePlayersLanguage(browser, testClock);
        await phoneApp.sharesThroughTheShareSheet(browser, testClock);
        await phoneApp.keepsTheConsoleQuiet(browser, testClock);
        await phoneApp.decodesItsPicturesInAWorker(browser, base);
        await phoneApp.serverSendsValidatorsAndCompressedFiles(base, opts.page);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    // On a browser and a server of its own: the home-screen app, offline, and a new build.
    await phoneApp.playsOfflineAndTakesANewBuildWhole(chromium, opts.page, out);
    await phoneApp.aBusyPortSaysSoInOneLine(opts.page);
    console.log(`${results.passed} passed, ${results.failed} failed`);
    return results.failed === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
    console.error("page test: " + (error.stack || error));
    process.exit(1);
});
