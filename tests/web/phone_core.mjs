// The page on a phone-class core: DevTools slows the page's processor down (4 times, as its
// throttling calls a mid-range phone), the page runs on its own clock at a phone's size, and a
// visit to every screen is played with real touches at real times, its load included. The
// page's main thread is traced all along: each task's time, and its time on the processor, and
// the long tasks a PerformanceObserver of type "longtask" sees. The benchmark table gives its
// figures (page_bench.mjs --phone-core). It is no test of the suite, as it does not hold on a
// slow, busy machine: on two cores shared with two busy processes, a visit that kept every
// task under 31 ms on a quiet machine had one of 354 ms while the page loaded and one of 51 ms
// on the dress-up (21 ms of it on the processor). Run on its own, it plays the visit once and
// prints each part's figures:
//
//     node tests/web/phone_core.mjs --page build/test/web [--rate 4] [--shots DIR]
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "../../web/serve.mjs";
import { openPage, wait } from "./checks.mjs";
import { findChromium, launchChromium } from "./page_driver.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

/** The visit, and what a phone-class core is held to: no task over 50 ms (what browsers call a
 *  long task), at 4 times slower than this machine. */
export const kPhoneCore = {
    visit: path.join(here, "phone_core.replay"),
    rate: 4,
    longestTaskMs: 50,
    size: { width: 390, height: 844 },
};

// A phone's browser has its GPU and audio services running before any page asks for them; a
// browser started for a test starts them for the first page that does, in a task of that
// page's (a first WebGL context took 80-260 ms here, a first audio context 40 ms).
async function warmTheBrowsersServices(browser) {
    const page = await browser.newPage();
    await page.evaluate(() => {
        new (window.AudioContext || window.webkitAudioContext)().close();
        document.createElement("canvas").getContext("webgl");
    });
    await page.close();
}

/**
 * Plays `script` (replay text) on a fresh context of `browser` at `base`, the processor slowed
 * `rate` times. Each `shot` line ends a part of the visit, named by it, and takes no picture.
 * Resolves to:
 *   parts: [{name, longestMs, longestCpuMs, worstFrameWorkMs}], the load first: the longest
 *          main-thread task of each part, its time on the processor (DevTools counts the time it
 *          holds the slowed-down thread back as the thread's own), and the longest game work of
 *          an animation frame;
 *   longTasks: [{part, ms, cpuMs}], what the PerformanceObserver saw, with each task's time on
 *          the processor from the trace;
 *   kept: {photo, language}, what the visit saved (the test's proof that it got to the end).
 * `onPart(name, page)` is called as each part ends.
 */
export async function playOnAPhoneCore(browser, base, { script = fs.readFileSync(kPhoneCore.visit, "utf8"),
    rate = kPhoneCore.rate, size = kPhoneCore.size, onPart = async () => {} } = {}) {
    await warmTheBrowsersServices(browser);
    const context = await browser.createBrowserContext();
    // As a page that ships to a children's store is configured, so that the visit meets the gate.
    const { page, driver } = await openPage(context, { config: { grownUpsGate: true, verbose: false }, size });
    await page.evaluateOnNewDocument(() => {
        window.miravelleLongTasks = [];
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) window.miravelleLongTasks.push([entry.startTime, entry.duration]);
        }).observe({ type: "longtask", buffered: true });
    });
    await driver.cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await page.tracing.start({ categories: ["toplevel", "blink.user_timing"] });
    await page.goto(base + "?seed=1");
    await page.waitForFunction("window.Miravelle && Miravelle.running && Miravelle.firstFrameMs !== null",
        { timeout: 120000, polling: 100 });
    const ends = [];
    const endPart = async (name) => {
        ends.push(await page.evaluate((part) => {
            performance.mark("miravelle part: " + part);
            return { name: part, at: performance.now(), worstFrameWorkMs: Miravelle.test.worstFrameWork() };
        }, name));
        await onPart(name, page);
    };
    await endPart("load");
    const plan = await page.evaluate((text) => Miravelle.test.replayPlan(text), script);
    if (!plan) throw new Error("the page could not read the phone core's visit");
    for (const step of plan) {
        if (step.frames !== undefined) await wait((step.frames * 1000) / 60);
        else if (step === "back") await driver.key("Escape", "Escape");
        else if (step.down) await driver.touch("touchStart", step.down);
        else if (step.move) await driver.touch("touchMove", step.move);
        else if (step.up) await driver.touch("touchEnd", step.up);
        else if (step.shot) await endPart(step.shot.replace(/\.png$/, ""));
        else throw new Error("a step the phone core's visit cannot take: " + JSON.stringify(step));
    }
    const longTasks = await page.evaluate("window.miravelleLongTasks");
    await driver.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const kept = {
        photo: await driver.savedFile("Image_Save.png") !== null,
        language: ((await driver.savedFile("store.txt")) || "").toString().match(/^set_language=(\d+)$/m)?.[1] || null,
    };
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
    await context.close();
    return { ...mainThreadFigures(trace, ends, longTasks), kept };
}

// The page's main-thread tasks from the trace, each given to the part of the visit it began in;
// the parts' marks place the page's clock on the trace's.
function mainThreadFigures(trace, ends, longTasks) {
    const events = trace.traceEvents || trace;
    const marks = events.filter((event) => event.name && event.name.startsWith("miravelle part: "));
    if (marks.length === 0) throw new Error("the trace holds none of the visit's marks");
    const first = marks.find((mark) => mark.name === "miravelle part: load") || marks[0];
    // The trace counts microseconds on its own clock; the page, milliseconds from its origin.
    const offsetMs = first.ts / 1000 - ends[0].at;
    const main = events.find((event) => event.ph === "M" && event.name === "thread_name" &&
        event.pid === first.pid && event.args && event.args.name === "CrRendererMain");
    const thread = main ? main.tid : first.tid;
    const runs = events.filter((event) => event.ph === "X" && event.pid === first.pid && event.tid === thread &&
        event.name === "ThreadControllerImpl::RunTask").sort((a, b) => a.ts - b.ts);
    // The outermost of nested tasks.
    const tasks = [];
    let end = -Infinity;
    for (const run of runs) {
        if (run.ts < end) continue;
        end = run.ts + run.dur;
        tasks.push({ at: run.ts / 1000 - offsetMs, ms: run.dur / 1000, cpuMs: (run.tdur ?? run.dur) / 1000 });
    }
    const partOf = (at) => {
        if (at < 0) return null;  // before the page's navigation began
        const found = ends.find((part) => at < part.at);
        return found ? found.name : null;  // after the visit: the test's own
    };
    const parts = ends.map(({ name, worstFrameWorkMs }) => ({ name, longestMs: 0, longestCpuMs: 0, worstFrameWorkMs }));
    for (const task of tasks) {
        const part = parts.find((p) => p.name === partOf(task.at));
        if (!part) continue;
        part.longestMs = Math.max(part.longestMs, task.ms);
        part.longestCpuMs = Math.max(part.longestCpuMs, task.cpuMs);
    }
    const seen = longTasks.map(([startTime, duration]) => {
        // The trace's task that the observer's entry is: the one that began nearest its start.
        let nearest = null;
        for (const task of tasks) {
            if (!nearest || Math.abs(task.at - startTime) < Math.abs(nearest.at - startTime)) nearest = task;
        }
        const matched = nearest && Math.abs(nearest.at - startTime) < 5 && Math.abs(nearest.ms - duration) < 5;
        return { part: partOf(startTime) || "after the visit", ms: duration, cpuMs: matched ? nearest.cpuMs : duration };
    });
    return { parts, longTasks: seen };
}

async function main() {
    const args = process.argv.slice(2);
    const option = (name, otherwise) => {
        const at = args.indexOf("--" + name);
        return at >= 0 && at + 1 < args.length ? args[at + 1] : otherwise;
    };
    const pageDir = option("page", null);
    const shots = option("shots", null);
    const chromium = findChromium();
    if (!pageDir || !chromium) throw new Error("needs --page and a chromium on PATH");
    const server = await serve(pageDir, "127.0.0.1", 0);
    const { browser, profile } = await launchChromium(chromium, "llvmpipe");
    try {
        if (shots) fs.mkdirSync(shots, { recursive: true });
        const visit = await playOnAPhoneCore(browser, `http://127.0.0.1:${server.address().port}/`, {
            rate: Number(option("rate", kPhoneCore.rate)),
            onPart: async (name, page) => {
                if (shots) await page.screenshot({ path: path.join(shots, name + ".png") });
            },
        });
        console.log("part".padEnd(40) + "longest task ms  its processor ms  worst frame's work ms");
        for (const part of visit.parts) {
            console.log(part.name.padEnd(40) + part.longestMs.toFixed(1).padStart(15) +
                part.longestCpuMs.toFixed(1).padStart(18) + part.worstFrameWorkMs.toFixed(1).padStart(23));
        }
        console.log(`long tasks: ${JSON.stringify(visit.longTasks)}; kept: ${JSON.stringify(visit.kept)}`);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    main().then(() => process.exit(0), (error) => {
        console.error("phone core: " + (error.stack || error));
        process.exit(1);
    });
}
