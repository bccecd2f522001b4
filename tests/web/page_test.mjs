// The page in a real browser: headless Chromium, driven over the DevTools protocol, plays the
// typical visit with real touch events on a test clock, and its pictures are compared with
// the native runner's pictures of the same replay. Then: a reload keeps the language and the
// photo, the console shows no error, and a hidden tab runs no frames.
//
//     node tests/web/page_test.mjs --page build/web --runner build/test/desktop/miravelle \
//         --out build/test/page_test
//
// Chromium is the one named by MIRAVELLE_CHROMIUM, else the first of chromium or
// chromium-browser on PATH. Exit status 0 when every check held.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";

import { serve } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

// Two renderers draw the same frames a little differently at the soft edges of pictures and
// particles: Mesa's llvmpipe for the native runner, SwiftShader behind Chromium's WebGL. A
// shot matches when its channels differ by at most 1 level of 255 on average and at most
// 0.5 % of its pixels differ by more than 64 in some channel. The two builds' shots differ by
// under 0.2 levels and no such pixel; the main menu in English against the same menu in
// French (only its title differs) by 3 levels and 2.4 % of its pixels.
const tolerance = { meanLevels: 1.0, farPixelsPercent: 0.5, farLevels: 64 };

// --- the command line -------------------------------------------------------------------

function options() {
    const args = process.argv.slice(2);
    const found = {
        page: "build/web",
        runner: "build/test/desktop/miravelle",
        out: "build/test/page_test",
        visit: path.join(here, "typical_visit.replay"),
        revisit: path.join(here, "return_visit.replay"),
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

function findChromium() {
    if (process.env.MIRAVELLE_CHROMIUM) return process.env.MIRAVELLE_CHROMIUM;
    for (const name of ["chromium", "chromium-browser"]) {
        const found = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
        if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
    }
    return null;
}

// --- checks -------------------------------------------------------------------------------

const results = { passed: 0, failed: 0 };

function check(ok, what, detail = "") {
    if (ok) {
        results.passed += 1;
        console.log("ok: " + what);
    } else {
        results.failed += 1;
        console.log("FAILED: " + what + (detail ? " (" + detail + ")" : ""));
    }
    return ok;
}

function readPng(bytes) {
    return PNG.sync.read(Buffer.from(bytes));
}

// How far apart two pictures of the same size are; with `diffPath`, a picture of where.
function difference(a, b, diffPath) {
    if (a.width !== b.width || a.height !== b.height) {
        return { sameSize: false, text: `${a.width}x${a.height} against ${b.width}x${b.height}` };
    }
    const diff = diffPath ? new PNG({ width: a.width, height: a.height }) : null;
    let total = 0;
    let far = 0;
    const pixels = a.width * a.height;
    for (let i = 0; i < pixels * 4; i += 4) {
        let most = 0;
        for (let c = 0; c < 3; c++) {
            const d = Math.abs(a.data[i + c] - b.data[i + c]);
            total += d;
            most = Math.max(most, d);
        }
        if (most > tolerance.farLevels) far += 1;
        if (diff) {
            diff.data[i] = most > tolerance.farLevels ? 255 : most * 3;
            diff.data[i + 1] = diff.data[i + 2] = most > tolerance.farLevels ? 0 : most * 3;
            diff.data[i + 3] = 255;
        }
    }
    if (diff) fs.writeFileSync(diffPath, PNG.sync.write(diff));
    const meanLevels = total / (pixels * 3);
    const farPixelsPercent = (100 * far) / pixels;
    return {
        sameSize: true,
        meanLevels,
        farPixelsPercent,
        text: `mean ${meanLevels.toFixed(2)} levels, ${farPixelsPercent.toFixed(2)} % of pixels far off`,
    };
}

function matches(found) {
    return found.sameSize && found.meanLevels <= tolerance.meanLevels &&
        found.farPixelsPercent <= tolerance.farPixelsPercent;
}

// --- the native run -------------------------------------------------------------------------

function runNative(opts, script, shots, data) {
    execFileSync(path.resolve(opts.runner), ["--headless", "--script", script, "--shots", shots,
        "--data-dir", data, "--seed", "1", "--lang", "en"], {
        env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy",
            ASAN_OPTIONS: "detect_leaks=0" },
        stdio: ["ignore", "ignore", "pipe"],
    });
}

// --- the page -------------------------------------------------------------------------------

class PageDriver {
    constructor(page, cdp) {
        this.page = page;
        this.cdp = cdp;
        this.touching = false;
    }

    async open(url) {
        await this.page.goto(url);
        await this.page.waitForFunction("window.Miravelle && Miravelle.running", { timeout: 30000 });
    }

    // Design units (origin bottom left) to the page's pixels: the canvas fills the window.
    async point(design) {
        const size = await this.page.evaluate("[innerWidth, innerHeight]");
        return { x: (design[0] * size[0]) / 768, y: ((1024 - design[1]) * size[1]) / 1024, id: 0 };
    }

    async touch(type, design) {
        const touchPoints = type === "touchEnd" ? [] : [await this.point(design)];
        if (type === "touchEnd" && design) {
            // A lift where the finger is not: it moves there first.
            const at = await this.point(design);
            if (!this.last || this.last.x !== at.x || this.last.y !== at.y) {
                await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [at] });
            }
        }
        await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
        this.last = touchPoints[0] || null;
    }

    async key(name, code) {
        await this.cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: name, code,
            windowsVirtualKeyCode: 27 });
        await this.cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: name, code,
            windowsVirtualKeyCode: 27 });
    }

    async step(frames) {
        await this.page.evaluate((n) => Miravelle.test.step(n), frames);
    }

    async screenshot() {
        await this.step(0);
        return await this.page.screenshot({ type: "png", captureBeyondViewport: false });
    }

    // Takes the steps of a replay; at each shot, `onShot(name, png)`.
    async play(script, onShot) {
        const plan = await this.page.evaluate((text) => Miravelle.test.replayPlan(text), script);
        if (!plan) throw new Error("the page could not read the replay");
        for (const step of plan) {
            if (step === "back") await this.key("Escape", "Escape");
            else if (step.frames !== undefined) await this.step(step.frames);
            else if (step.down) await this.touch("touchStart", step.down);
            else if (step.move) await this.touch("touchMove", step.move);
            else if (step.up) await this.touch("touchEnd", step.up);
            else if (step.shot) await onShot(step.shot, await this.screenshot());
            else throw new Error("a step the page test cannot take: " + JSON.stringify(step));
        }
    }

    async savedFile(name) {
        await this.page.evaluate(() => Miravelle.test.savesSettled());
        try {
            return Buffer.from(await this.page.evaluate((n) => Miravelle.test.readSavedFile(n), name));
        } catch (error) {
            return null;
        }
    }
}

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

    const server = await serve(opts.page, "127.0.0.1", 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "miravelle-chromium-"));
    const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
        "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--no-first-run", "--lang=en-US",
        "--accept-lang=en-US"];
    // Chromium's sandbox refuses root; as any other user it stays on.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: chromium, headless: false,
        userDataDir: profile, args });
    const errors = [];
    try {
        const page = await browser.newPage();
        page.on("console", (message) => {
            if (message.type() === "error") errors.push(message.text());
        });
        page.on("pageerror", (error) => errors.push(String(error)));
        await page.setViewport({ width: 768, height: 1024, deviceScaleFactor: 1, isMobile: true,
            hasTouch: true });
        const driver = new PageDriver(page, await page.createCDPSession());
        const testClock = base + "?clock=manual&seed=1";

        await driver.open(testClock);
        await compareShots(driver, opts.visit, path.join(out, "native"), out);
        const photo = await driver.savedFile("Image_Save.png");
        if (check(photo !== null, "the capture saved Image_Save.png in the page")) {
            fs.writeFileSync(path.join(out, "page", "Image_Save.png"), photo);
            const found = difference(readPng(photo), readPng(nativePhoto),
                path.join(out, "diff", "Image_Save.png"));
            check(matches(found), "the page's Image_Save.png matches the native one", found.text);
        }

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
        await page.waitForFunction("Miravelle.test.frameCount() > 10", { timeout: 10000 });
        const other = await browser.newPage();
        await other.bringToFront();
        await page.waitForFunction("document.visibilityState === 'hidden'", { timeout: 5000 });
        const hiddenAt = await page.evaluate("Miravelle.test.frameCount()");
        await new Promise((resolve) => setTimeout(resolve, 600));
        const hiddenLater = await page.evaluate("Miravelle.test.frameCount()");
        check(hiddenLater === hiddenAt, "a hidden tab runs no frames",
            `${hiddenAt} then ${hiddenLater}`);
        check(!(await page.evaluate("Miravelle.test.loopRunning()")),
            "a hidden tab has sent the game to the background");
        await page.bringToFront();
        await other.close();
        await page.waitForFunction(`Miravelle.test.frameCount() > ${hiddenLater + 10}`,
            { timeout: 10000 }).then(() => check(true, "a tab shown again runs its frames"),
            () => check(false, "a tab shown again runs its frames"));
        check(await page.evaluate("Miravelle.test.loopRunning()"),
            "a tab shown again has brought the game to the foreground");
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
    check(errors.length === 0, "the console shows no errors", errors.join(" | "));
    console.log(`${results.passed} passed, ${results.failed} failed`);
    return results.failed === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (error) => {
    console.error("page test: " + (error.stack || error));
    process.exit(1);
});
