// Makes the page from what the build wrote: the program (miravelle.js and miravelle.wasm), the
// picture worker's program (decoder.js and decoder.wasm), the asset pack and the page's own
// files beside this script.
//
//     node web/finish_page.mjs --program DIR --assets PACK --out PAGE
//
// Every file but the page's entry (index.html) and its service worker (sw.js) carries its
// content's hash in its name, so any static host may keep it for good; the assets become
// assets/HASH.EXT, listed with their names and sizes in files.HASH.json, which the page fetches
// them by. The service worker holds the list of every file of this build and keeps them all.
// Files worth compressing get .gz and .br copies beside them for a static host (serve.mjs
// sends them). The page is written whole into PAGE.next and then takes PAGE's place, so a
// server never hands out a mix of two builds; PAGE/.inputs.json says what it was made from.
import { createHash } from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));

// The pack's folders for the hosts: the desktop window's own pictures stay out of the page,
// and page/ holds what the page takes from the pack besides the game's assets.
const kHostFolders = ["desktop", "page"];
// Compressed copies are kept only where they save this much.
const kWorthCompressing = 0.9;
const kCompressible = new Set([".html", ".js", ".json", ".wasm", ".webmanifest", ".plist",
    ".txt", ".ttf", ".otf", ".mp3", ".wav"]);

function options() {
    const args = process.argv.slice(2);
    const found = { source: here };
    for (let i = 0; i < args.length; i += 2) {
        const key = args[i].replace(/^--/, "");
        if (!["program", "assets", "out", "source"].includes(key) || i + 1 >= args.length) {
            throw new Error("unknown option " + args[i]);
        }
        found[key] = path.resolve(args[i + 1]);
    }
    for (const key of ["program", "assets", "out"]) {
        if (!found[key]) throw new Error("--" + key + " is needed");
    }
    return found;
}

const hashOf = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

/** The pack's game files, by name ("fonts/Marker Felt.ttf"), leaving out the hosts' folders. */
function packFiles(pack) {
    const names = [];
    const walk = (folder, prefix) => {
        for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
            if (entry.name.startsWith(".")) continue;
            const name = prefix + entry.name;
            if (entry.isDirectory()) {
                if (!(prefix === "" && kHostFolders.includes(entry.name))) {
                    walk(path.join(folder, entry.name), name + "/");
                }
            } else if (entry.isFile()) {
                names.push(name);
            }
        }
    };
    walk(pack, "");
    return names.sort();
}

/** The picture a particle file draws with, when it names one of the pack. */
function particleTexture(text, names) {
    const found = /<key>textureFileName<\/key>\s*<string>([^<]*)<\/string>/.exec(text);
    return found && found[1] && names.includes(found[1]) ? found[1] : null;
}

function main() {
    const opts = options();
    const next = opts.out + ".next";
    fs.rmSync(next, { recursive: true, force: true });
    fs.mkdirSync(path.join(next, "assets"), { recursive: true });
    const written = [];
    // Writes `bytes` as NAME.HASH.EXT (or `exact`), and hands back the name it took.
    const put = (name, bytes, exact = false) => {
        const ext = path.extname(name);
        const file = exact ? name : `${name.slice(0, name.length - ext.length)}.${hashOf(bytes)}${ext}`;
        fs.writeFileSync(path.join(next, file), bytes);
        written.push(file);
        return file;
    };

    // The assets, each under its content's hash.
    const names = packFiles(opts.assets);
    const files = names.map((name) => {
        const bytes = fs.readFileSync(path.join(opts.assets, name));
        const url = `assets/${hashOf(bytes)}${path.extname(name).toLowerCase()}`;
        if (!fs.existsSync(path.join(next, url))) {
            fs.writeFileSync(path.join(next, url), bytes);
            written.push(url);
        }
        const entry = { name, url, bytes: bytes.length };
        if (name.endsWith(".plist")) {
            const texture = particleTexture(bytes.toString("utf8"), names);
            if (texture) entry.needs = [texture];
        }
        return entry;
    });
    const index = put("files.json", Buffer.from(JSON.stringify({ files })));

    const program = {
        js: put("miravelle.js", fs.readFileSync(path.join(opts.program, "miravelle.js"))),
        wasm: put("miravelle.wasm", fs.readFileSync(path.join(opts.program, "miravelle.wasm"))),
    };
    const decoder = {
        js: put("decoder.js", fs.readFileSync(path.join(opts.program, "decoder.js"))),
        wasm: put("decoder.wasm", fs.readFileSync(path.join(opts.program, "decoder.wasm"))),
    };
    const host = put("host.js", fs.readFileSync(path.join(opts.source, "host.js")));
    const icons = [192, 512].map((size) => ({
        size, file: put(`icon-${size}.png`, fs.readFileSync(path.join(opts.assets, "page", `icon-${size}.png`))),
    }));
    const manifest = put("manifest.webmanifest", Buffer.from(JSON.stringify({
        name: "Miravelle",
        short_name: "Miravelle",
        description: "A princess spa, makeup, dress-up and photo game for young players",
        start_url: "./",
        scope: "./",
        display: "standalone",
        orientation: "portrait",
        background_color: "#f8bbd0",
        theme_color: "#ec407a",
        icons: icons.map(({ size, file }) => ({ src: file, sizes: `${size}x${size}`, type: "image/png",
            purpose: "any" })),
    }, null, 2)));
    const words = JSON.parse(fs.readFileSync(path.join(opts.assets, "page", "host_words.json"), "utf8"));

    // The build's own name: the hash of every file of it.
    const build = hashOf(Buffer.from([...written].sort().join("\n")));
    const facts = { build, files: index, wasm: program.wasm, wasmBytes: fs.statSync(path.join(next, program.wasm)).size,
        js: program.js, decoder, words: words.languages };
    let page = fs.readFileSync(path.join(opts.source, "index.html"), "utf8");
    const fill = { "host.js": host, "miravelle.js": program.js, manifest, "icon-192": icons[0].file,
        "icon-512": icons[1].file, build: JSON.stringify(facts).replace(/</g, "\\u003c") };
    page = page.replace(/\{\{([a-z0-9.-]+)\}\}/g, (all, key) => {
        if (!(key in fill)) throw new Error("index.html names " + all + ", which the page has not");
        return fill[key];
    });
    const pageBytes = Buffer.from(page);
    put("index.html", pageBytes, true);
    // The entry under its hash too: the service worker answers an offline visit with its own
    // build's, whatever the server holds by then.
    const entry = put("index.html", pageBytes);

    const kept = [...written].filter((file) => file !== "index.html").sort();
    const worker = `// Written by web/finish_page.mjs for build ${build}.\n` +
        `const BUILD = ${JSON.stringify(build)};\nconst ENTRY = ${JSON.stringify(entry)};\n` +
        `const FILES = ${JSON.stringify(kept)};\n\n` +
        fs.readFileSync(path.join(opts.source, "service_worker.js"), "utf8");
    put("sw.js", Buffer.from(worker), true);

    // Compressed copies for a static host, where they are worth it.
    for (const file of written) {
        if (!kCompressible.has(path.extname(file))) continue;
        const bytes = fs.readFileSync(path.join(next, file));
        const gzip = zlib.gzipSync(bytes, { level: 9 });
        const brotli = zlib.brotliCompressSync(bytes, {
            params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 10,
                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
        if (gzip.length <= bytes.length * kWorthCompressing) fs.writeFileSync(path.join(next, file + ".gz"), gzip);
        if (brotli.length <= bytes.length * kWorthCompressing) fs.writeFileSync(path.join(next, file + ".br"), brotli);
    }
    fs.writeFileSync(path.join(next, ".inputs.json"), JSON.stringify({ program: opts.program,
        assets: opts.assets, source: opts.source }, null, 2));

    // The new page takes the old one's place whole.
    const old = opts.out + ".old";
    fs.rmSync(old, { recursive: true, force: true });
    if (fs.existsSync(opts.out)) fs.renameSync(opts.out, old);
    fs.renameSync(next, opts.out);
    fs.rmSync(old, { recursive: true, force: true });
    console.log(`finish_page: build ${build}, ${files.length} assets in ${written.length} files, in ${opts.out}`);
}

try {
    main();
} catch (error) {
    console.error("finish_page: " + error.message);
    process.exit(1);
}
