// The page's figures for the benchmark table (bench/page.cpp runs this): the frame cost of
// each screen in headless Chromium, the time from load to the first frame and the download.
//
//     node tests/web/page_bench.mjs --page build/web [--routes ROUTES.json] [--loads N]
//
// ROUTES.json is [{"name": ..., "route": replay text from launch}]; N fresh loads (default 3)
// time the first frame. Prints one line a figure:
//     frame<TAB>NAME<TAB>MS        the median frame (step, draw, finished on the device)
//     first-frame<TAB>MS           load to first frame, the median of fresh loads
//     download<TAB>FILE<TAB>BYTES  each file of the page
//     renderer<TAB>NAME            what drew WebGL
// The page draws with Mesa's llvmpipe through ANGLE where the system's EGL has it, the native
// runner's own rasteriser, so the two frame costs compare the builds rather than two
// rasterisers; else with Chromium's SwiftShader.
import fs from "node:fs";
import path from "node:path";

import { serve } from "../../web/serve.mjs";
import { PageDriver, findChromium, launchChromium, webglRenderer } from "./page_driver.mjs";

const kWarmUpFrames = 10;
// Frames are drawn back to back in groups and finished once a group, as a browser pipelines
// them while the game plays; the figure is the median group's frame.
const kGroups = 9;
const kGroupFrames = 10;

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function main() {
    const args = process.argv.slice(2);
    const option = (name) => {
        const at = args.indexOf("--" + name);
        return at >= 0 ? args[at + 1] : null;
    };
    const pageDir = option("page");
    const routes = option("routes") ? JSON.parse(fs.readFileSync(option("routes"), "utf8")) : [];
    const loadCount = option("loads") !== null ? Number(option("loads")) : 3;
    const chromium = findChromium();
    if (!pageDir || !chromium) throw new Error("needs --page and a chromium on PATH");

    if (loadCount > 0) {
        for (const file of fs.readdirSync(pageDir).sort()) {
            console.log(`download\t${file}\t${fs.statSync(path.join(pageDir, file)).size}`);
        }
    }
    const server = await serve(pageDir, "127.0.0.1", 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    let { browser, profile } = await launchChromium(chromium, "llvmpipe");
    let renderer = await webglRenderer(await browser.newPage());
    if (!renderer || !/llvmpipe/.test(renderer)) {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
        ({ browser, profile } = await launchChromium(chromium, "swiftshader"));
        renderer = await webglRenderer(await browser.newPage());
    }
    console.log(`renderer\t${renderer}`);
    try {
        for (const { name, route } of routes) {
            // A fresh context each time: nothing cached, nothing stored from the last screen.
            const context = await browser.createBrowserContext();
            const driver = await PageDriver.on(await context.newPage());
            await driver.open(base + "?clock=manual&seed=1");
            await driver.play(route, async () => {});
            const frames = await driver.page.evaluate((warm, groups, size) => {
                Miravelle.test.measureFrames(warm);
                return Array.from({ length: groups }, () => Miravelle.test.measureFrames(size));
            }, kWarmUpFrames, kGroups, kGroupFrames);
            console.log(`frame\t${name}\t${median(frames).toFixed(3)}`);
            await context.close();
        }
        const loads = [];
        for (let i = 0; i < loadCount; i++) {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await PageDriver.on(page);
            await page.goto(base);
            await page.waitForFunction("window.Miravelle && Miravelle.firstFrameMs !== null",
                { timeout: 30000 });
            loads.push(await page.evaluate("Miravelle.firstFrameMs"));
            await context.close();
        }
        if (loads.length > 0) console.log(`first-frame\t${median(loads).toFixed(1)}`);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}

main().then(() => process.exit(0), (error) => {
    console.error("page bench: " + (error.stack || error));
    process.exit(1);
});
