// Headless Chromium for the page's test and benchmark: where it is, how it starts, and a
// driver that plays replay scripts on the page with real touch events on the test clock.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import puppeteer from "puppeteer-core";

/** The chromium named by MIRAVELLE_CHROMIUM, else the first of chromium or chromium-browser on
 *  PATH; null when there is none. */
export function findChromium() {
    if (process.env.MIRAVELLE_CHROMIUM) return process.env.MIRAVELLE_CHROMIUM;
    for (const name of ["chromium", "chromium-browser"]) {
        const found = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
        if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
    }
    return null;
}

// How WebGL draws on a machine without a GPU: SwiftShader, which Chromium carries itself, or
// the system's Mesa llvmpipe (the native runner's rasteriser) through ANGLE and EGL.
const kDevices = {
    swiftshader: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
    llvmpipe: ["--use-gl=angle", "--use-angle=gles-egl", "--ignore-gpu-blocklist"],
};

/** Starts headless Chromium on a fresh profile with the flags that work on this machine,
 *  drawing WebGL with `device` (a key of kDevices). Resolves to the browser and the profile
 *  folder, which the caller removes. */
export async function launchChromium(executable, device = "swiftshader") {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "miravelle-chromium-"));
    const args = ["--headless=new", ...kDevices[device],
        "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--no-first-run", "--lang=en-US",
        "--accept-lang=en-US"];
    // Chromium's sandbox refuses root; as any other user it stays on.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: executable, headless: false,
        userDataDir: profile, args });
    return { browser, profile };
}

/** The window the page tests play in: the game's own shape (its height 1.5686 times its
 *  width), so its canvas fills it, as the native runner's does at the same size. */
export const kGameWindow = { width: 640, height: 1004 };

/** The page as a phone of the game's shape: replay steps become touches, keys and frames. */
export class PageDriver {
    static async on(page, size = kGameWindow) {
        const driver = new PageDriver(page, await page.createCDPSession());
        await driver.resize(size);
        return driver;
    }

    /** A window of `size` CSS pixels, `scale` device pixels to each (1 unless it says). */
    async resize({ width, height, scale = 1 }) {
        await this.page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true,
            hasTouch: true });
    }

    constructor(page, cdp) {
        this.page = page;
        this.cdp = cdp;
        this.touching = false;
    }

    // Loads the page and waits until the game runs with every file of its pack (on a test
    // clock, so that its frames fall as the native runner's do).
    async open(url, { allFiles = true } = {}) {
        await this.page.goto(url);
        await this.page.waitForFunction("window.Miravelle && Miravelle.running", { timeout: 60000 });
        if (allFiles) {
            await this.page.waitForFunction("Miravelle.test.assetsComplete()", { timeout: 60000 });
        }
    }

    // Design units (origin bottom left) to the page's pixels, through the canvas where the page
    // shows the game.
    async point(design) {
        const box = await this.page.evaluate(() => {
            const r = document.getElementById("canvas").getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        });
        return { x: box[0] + (design[0] * box[2]) / 768, y: box[1] + ((1024 - design[1]) * box[3]) / 1024, id: 0 };
    }

    async touch(type, design) {
        // The page test plays one finger; a plan with another would touch the wrong place.
        if (design && design.length > 2) throw new Error("a second finger the page test cannot play");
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


/** What draws the page's WebGL, as the driver names it; null without WebGL. */
export async function webglRenderer(page) {
    return await page.evaluate(() => {
        const gl = document.createElement("canvas").getContext("webgl");
        if (!gl) return null;
        const info = gl.getExtension("WEBGL_debug_renderer_info");
        return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
}
