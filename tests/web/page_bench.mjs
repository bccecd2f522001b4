// The page's figures for the benchmark table (bench/page.cpp runs this): the frame cost of
// each screen in headless Chromium, the time from load to the first frame and the download,
// and the loads of a phone on a slow network.
//
//     node tests/web/page_bench.mjs --page build/web [--routes ROUTES.json] [--loads N]
//                                   [--phone-loads N] [--phone-core N]
//
// ROUTES.json is [{"name": ..., "route": replay text from launch}]; N fresh loads (default 3)
// time the first frame; --phone-loads N (default 0) loads the page N times as a phone on a slow
// network would, with DevTools' throttling (1.6 Mbit/s down, 150 ms, the processor 4 times
// slower), then once more with the server gone; --phone-core N (default 0) plays the visit of
// phone_core.mjs N times on a processor 4 times slower. Prints one line a figure:
//     frame<TAB>NAME<TAB>MS        the median frame (step, draw, finished on the device)
//     frame-work<TAB>NAME<TAB>MEDIAN<TAB>WORST
//                                  the game's own work of a frame on the page's main thread
//                                  (step and draw, the device not waited for): the median
//                                  group's, and the worst frame of all
//     frame-work-phone<TAB>NAME<TAB>MEDIAN<TAB>WORST
//                                  the same, the processor 4 times slower
//     first-frame<TAB>MS           load to first frame, the median of fresh loads
//     download<TAB>FILE<TAB>BYTES  each file of the page
//     download-first<TAB>BYTES     what a first visit fetches before its first frame
//     renderer<TAB>NAME            what drew WebGL
//     phone-bar<TAB>MS             throttled: the page's arrival to its bar on the screen
//     phone-splash<TAB>MS          throttled: load to the splash drawn
//     phone-offline<TAB>MS         the processor throttled, the server gone: load to first frame
//     phone-core<TAB>PART<TAB>MOST<TAB>LEAST<TAB>FRAME
//                                  the phone core's visit, each part: its longest main-thread
//                                  task, the most and the least over the runs, and its worst
//                                  frame's game work over the runs (ms)
//     phone-core-long-tasks<TAB>N  what the pages' PerformanceObservers saw, over the runs
// The page draws with Mesa's llvmpipe through ANGLE where the system's EGL has it, the native
// runner's own rasteriser, so the two frame costs compare the builds rather than two
// rasterisers; else with Chromium's SwiftShader.
import fs from "node:fs";
import path from "node:path";

import { serve } from "../../web/serve.mjs";
import { PageDriver, findChromium, launchChromium, webglRenderer } from "./page_driver.mjs";
import { playOnAPhoneCore } from "./phone_core.mjs";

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

// A phone on a slow network: 1.6 Mbit/s down, 150 ms each way, the processor 4 times slower.
const kPhoneNetwork = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 0.75e6 / 8 };
const kPhoneProcessor = 4;

// `count` first visits on a phone's network and processor: the page's bar, from the page's
// arrival, and the splash, from the start of the load; then, with the last visit's files kept
// by its service worker and the server gone, a return visit's first frame.
async function phoneFigures(browser, base, server, count) {
    const bars = [];
    const splashes = [];
    let kept = null;
    for (let i = 0; i < count; i++) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await PageDriver.on(page);
        const cdp = await page.createCDPSession();
        await cdp.send("Network.enable");
        await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
        await cdp.send("Network.emulateNetworkConditions", kPhoneNetwork);
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: kPhoneProcessor });
        await page.goto(base, { waitUntil: "domcontentloaded", timeout: 60000 });
        await page.waitForFunction("window.Miravelle && Miravelle.firstFrameMs !== null",
            { timeout: 120000, polling: 100 });
        const figures = await page.evaluate(() => {
            const navigation = performance.getEntriesByType("navigation")[0];
            const paint = performance.getEntriesByName("first-contentful-paint")[0];
            // DevTools holds a response's body back for the latency it adds: from the page's arrival.
            return { bar: paint ? paint.startTime - navigation.responseEnd : NaN,
                splash: Miravelle.firstFrameMs };
        });
        bars.push(figures.bar);
        splashes.push(figures.splash);
        if (i + 1 < count) {
            await context.close();
            continue;
        }
        // The rest of the visit at full speed, until the service worker keeps every file.
        await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0,
            downloadThroughput: -1, uploadThroughput: -1 });
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
        await page.waitForFunction("Miravelle.test.assetsComplete()", { timeout: 120000 });
        await page.evaluate(() => Miravelle.test.keptOffline());
        kept = { context, page, cdp };
    }
    console.log(`phone-bar\t${median(bars).toFixed(1)}`);
    console.log(`phone-splash\t${median(splashes).toFixed(1)}`);
    if (!kept) return;
    await new Promise((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
    });
    await kept.cdp.send("Emulation.setCPUThrottlingRate", { rate: kPhoneProcessor });
    await kept.page.goto(base, { waitUntil: "domcontentloaded", timeout: 60000 });
    await kept.page.waitForFunction("window.Miravelle && Miravelle.firstFrameMs !== null",
        { timeout: 60000, polling: 100 });
    console.log(`phone-offline\t${(await kept.page.evaluate("Miravelle.firstFrameMs")).toFixed(1)}`);
    await kept.context.close();
}

// The visit to every screen on a phone's core, `runs` times: each part's longest task on the
// page's main thread, and its worst frame.
async function phoneCoreFigures(browser, base, runs) {
    const parts = new Map();
    let longTasks = 0;
    for (let run = 0; run < runs; run++) {
        const visit = await playOnAPhoneCore(browser, base);
        if (!visit.kept.photo) throw new Error("the phone core's visit did not get to its photo");
        longTasks += visit.longTasks.length;
        for (const part of visit.parts) {
            const seen = parts.get(part.name) || { most: 0, least: Infinity, frame: 0 };
            seen.most = Math.max(seen.most, part.longestMs);
            seen.least = Math.min(seen.least, part.longestMs);
            seen.frame = Math.max(seen.frame, part.worstFrameWorkMs);
            parts.set(part.name, seen);
        }
    }
    for (const [name, { most, least, frame }] of parts) {
        console.log(`phone-core\t${name.replace(/_/g, " ")}\t${most.toFixed(1)}\t${least.toFixed(1)}\t${frame.toFixed(1)}`);
    }
    console.log(`phone-core-long-tasks\t${longTasks}`);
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
    const phoneLoads = option("phone-loads") !== null ? Number(option("phone-loads")) : 0;
    const phoneCoreRuns = option("phone-core") !== null ? Number(option("phone-core")) : 0;
    const chromium = findChromium();
    if (!pageDir || !chromium) throw new Error("needs --page and a chromium on PATH");

    if (loadCount > 0) {
        // What a browser that takes brotli receives: the compressed copy where there is one.
        const sent = (file) => {
            const full = path.join(pageDir, file);
            return fs.statSync(fs.existsSync(full + ".br") ? full + ".br" : full).size;
        };
        const files = [...fs.readFileSync(path.join(pageDir, "sw.js"), "utf8").matchAll(/"([^"]+\.[a-z0-9]+)"/g)]
            .map((m) => m[1]).filter((file) => fs.existsSync(path.join(pageDir, file)));
        const parts = { "the program (miravelle.wasm)": /^miravelle\..*\.wasm$/,
            "the scripts (host.js, miravelle.js)": /\.js$/, "the assets": /^assets\//,
            "the page, its list of files, manifest and icons": /./ };
        const sums = new Map(Object.keys(parts).map((part) => [part, 0]));
        for (const file of [...new Set(files), "index.html", "sw.js"]) {
            const part = Object.keys(parts).find((name) => parts[name].test(file));
            sums.set(part, sums.get(part) + sent(file));
        }
        for (const [part, bytes] of sums) console.log(`download\t${part}\t${bytes}`);
    }
    let server = await serve(pageDir, "127.0.0.1", 0);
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
            // The rest of the pack is still arriving, and the route, played faster than the
            // clock, leaves pictures of the next screens to decode (on this clock, between the
            // frames): what the native session finishes too before it measures.
            await driver.page.waitForFunction("Miravelle.test.assetsComplete()", { timeout: 120000 });
            const measure = () => driver.page.evaluate((warm, groups, size) => {
                Miravelle.test.measureFrames(warm);
                Miravelle.test.finishWorkAhead();
                Miravelle.test.measureFrames(warm);
                return Array.from({ length: groups }, () => Miravelle.test.measureFrames(size));
            }, kWarmUpFrames, kGroups, kGroupFrames);
            // Each group: [a frame's game work, the worst frame's, the frame finished on the device].
            const groups = await measure();
            console.log(`frame\t${name}\t${median(groups.map((g) => g[2])).toFixed(3)}`);
            console.log(`frame-work\t${name}\t${median(groups.map((g) => g[0])).toFixed(3)}\t` +
                `${Math.max(...groups.map((g) => g[1])).toFixed(3)}`);
            // The same steady frames on a phone-class core.
            await driver.cdp.send("Emulation.setCPUThrottlingRate", { rate: kPhoneProcessor });
            const slowed = await measure();
            await driver.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
            console.log(`frame-work-phone\t${name}\t${median(slowed.map((g) => g[0])).toFixed(3)}\t` +
                `${Math.max(...slowed.map((g) => g[1])).toFixed(3)}`);
            await context.close();
        }
        const loads = [];
        const firstBytes = [];
        for (let i = 0; i < loadCount; i++) {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await PageDriver.on(page);
            await page.goto(base);
            await page.waitForFunction("window.Miravelle && Miravelle.firstFrameMs !== null",
                { timeout: 30000 });
            loads.push(await page.evaluate("Miravelle.firstFrameMs"));
            // What came over the network before the first frame, the page itself included.
            firstBytes.push(await page.evaluate(() => {
                const navigation = performance.getEntriesByType("navigation")[0];
                return performance.getEntriesByType("resource")
                    .filter((entry) => entry.responseEnd <= Miravelle.firstFrameMs)
                    .reduce((sum, entry) => sum + entry.transferSize, navigation.transferSize);
            }));
            await context.close();
        }
        if (loads.length > 0) console.log(`first-frame\t${median(loads).toFixed(1)}`);
        if (firstBytes.length > 0) console.log(`download-first\t${median(firstBytes)}`);
        if (phoneCoreRuns > 0) await phoneCoreFigures(browser, base, phoneCoreRuns);
        if (phoneLoads > 0) await phoneFigures(browser, base, server, phoneLoads);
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
