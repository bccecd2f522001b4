// What the page test's parts share: the tally of checks, pictures and how far apart two are, a
// page whose console is kept, and waiting for console lines.
import fs from "node:fs";

import { PNG } from "pngjs";

import { PageDriver } from "./page_driver.mjs";

// Two renderers draw the same frames a little differently at the soft edges of pictures and
// particles: Mesa's llvmpipe for the native runner, SwiftShader behind Chromium's WebGL. A
// shot matches when its channels differ by at most 1 level of 255 on average and at most
// 0.5 % of its pixels differ by more than 64 in some channel. The two builds' shots differ by
// under 0.2 levels and no such pixel; the main menu in English against the same menu in
// French (only its title differs) by 3 levels and 2.4 % of its pixels.
const tolerance = { meanLevels: 1.0, farPixelsPercent: 0.5, farLevels: 64 };

export const results = { passed: 0, failed: 0 };

export function check(ok, what, detail = "") {
    if (ok) {
        results.passed += 1;
        console.log("ok: " + what);
    } else {
        results.failed += 1;
        console.log("FAILED: " + what + (detail ? " (" + detail + ")" : ""));
    }
    return ok;
}

export function readPng(bytes) {
    return PNG.sync.read(Buffer.from(bytes));
}

/** Red, green and blue of the pixel at x, y of a decoded PNG. */
export function pixel(png, x, y) {
    const at = (Math.round(y) * png.width + Math.round(x)) * 4;
    return [png.data[at], png.data[at + 1], png.data[at + 2]];
}

// How far apart two pictures of the same size are; with `diffPath`, a picture of where.
export function difference(a, b, diffPath) {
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

export function matches(found) {
    return found.sameSize && found.meanLevels <= tolerance.meanLevels &&
        found.farPixelsPercent <= tolerance.farPixelsPercent;
}

export const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Console lines reach the test a moment after the page wrote them; on a busy machine a
// moment can be long.
export async function logged(seen, line, ms = 5000) {
    const found = () => seen.lines.some((seenLine) => (line instanceof RegExp ? line.test(seenLine) : seenLine === line));
    for (let waited = 0; !found() && waited < ms; waited += 50) await wait(50);
    return found();
}

/** A page of `context` whose console is kept: every line, the errors apart and the
 *  messages by type. Its config object gets `config` (the whole log, unless it says
 *  otherwise), as index.html would give it; `size` is its window. */
export async function openPage(context, { config = {}, size } = {}) {
    const page = await context.newPage();
    // Input reaches only the tab in front.
    await page.bringToFront();
    const seen = { lines: [], errors: [], messages: [] };
    page.on("console", (message) => {
        seen.lines.push(message.text());
        seen.messages.push({ type: message.type(), text: message.text() });
        if (message.type() === "error") seen.errors.push(message.text());
    });
    page.on("pageerror", (error) => seen.errors.push(String(error)));
    const given = { verbose: true, ...config };
    await page.evaluateOnNewDocument((changes) => {
        let value;
        Object.defineProperty(window, "MiravelleConfig", { configurable: true, get: () => value,
            set: (written) => { value = { ...written, ...changes }; } });
    }, given);
    return { page, seen, driver: await PageDriver.on(page, size || undefined) };
}
