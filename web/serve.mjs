// A small static server for the page: `node web/serve.mjs FOLDER [ADDRESS] [PORT]`. Port 0
// picks a free one; the address it listens on is printed as the first line. Only files inside
// FOLDER are served, and none whose name starts with a dot.
//
// Every answer carries validators (an ETag from the file's content, Last-Modified), so a
// browser asks again cheaply; a file named by its content's hash (the page's own, and its
// assets/) may be kept for good, the page's entry and its service worker are asked for each
// time. A browser that takes brotli or gzip gets the copy finish_page.mjs wrote beside the
// file, or one made here once, where compressing is worth it.
import { createHash } from "node:crypto";
import { promises as fs } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".plist": "application/xml",
    ".ttf": "font/ttf",
    ".otf": "font/otf",
    ".txt": "text/plain; charset=utf-8",
    ".mp3": "audio/wav",
    ".wav": "audio/wav",
};
// Pictures are compressed already; the rest is worth trying.
const incompressible = new Set([".png", ".jpg", ".jpeg", ".webp"]);
// A compressed copy is sent only where it saves this much.
const worthCompressing = 0.9;
// A name that carries its content's hash: "miravelle.0123456789abcdef.wasm", "assets/...".
const hashed = /(^|\/)assets\/[0-9a-f]{16}\.[a-z0-9]+$|\.[0-9a-f]{16}\.[a-z0-9]+$/;

/** What `file` is at `info` (size and time): its content's tag and its compressed forms. */
const known = new Map();
async function facts(file, info) {
    const stamp = `${info.size}-${info.mtimeMs}`;
    const found = known.get(file);
    if (found && found.stamp === stamp) return found;
    const bytes = await fs.readFile(file);
    const fact = { stamp, tag: `"${createHash("sha256").update(bytes).digest("hex").slice(0, 24)}"`,
        bytes, encoded: new Map() };
    known.set(file, fact);
    return fact;
}

/** The copy of `fact` in `encoding` ("br" or "gzip"): the one written beside the file, else
 *  one made now and kept; null where it would not be worth it. */
async function encodedCopy(file, fact, encoding) {
    if (fact.encoded.has(encoding)) return fact.encoded.get(encoding);
    let copy = null;
    try {
        copy = await fs.readFile(file + (encoding === "br" ? ".br" : ".gz"));
    } catch {
        copy = encoding === "br" ? zlib.brotliCompressSync(fact.bytes, {
            params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } }) : zlib.gzipSync(fact.bytes);
    }
    if (copy.length > fact.bytes.length * worthCompressing) copy = null;
    fact.encoded.set(encoding, copy);
    return copy;
}

/** Serves `folder` on `address`:`port`; resolves to the server once it listens. */
export function serve(folder, address = "127.0.0.1", port = 0) {
    const root = path.resolve(folder);
    const server = createServer(async (request, response) => {
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, "http://page").pathname);
        } catch {
            response.writeHead(400).end();
            return;
        }
        if (name.endsWith("/")) name += "index.html";
        const file = path.resolve(root, "." + name);
        if ((file !== root && !file.startsWith(root + path.sep)) ||
            path.relative(root, file).split(path.sep).some((part) => part.startsWith("."))) {
            response.writeHead(403).end();
            return;
        }
        try {
            const info = await fs.stat(file);
            if (!info.isFile()) throw new Error("not a file");
            const fact = await facts(file, info);
            const ext = path.extname(file);
            const headers = {
                "Content-Type": types[ext] || "application/octet-stream",
                "Cache-Control": hashed.test(name) ? "public, max-age=31536000, immutable" : "no-cache",
                ETag: fact.tag,
                "Last-Modified": new Date(info.mtimeMs).toUTCString(),
                Vary: "Accept-Encoding",
            };
            const since = request.headers["if-modified-since"];
            const unchanged = request.headers["if-none-match"]
                ? request.headers["if-none-match"].split(/\s*,\s*/).includes(fact.tag)
                : since !== undefined && Math.floor(info.mtimeMs / 1000) <= Math.floor(Date.parse(since) / 1000);
            if (unchanged) {
                response.writeHead(304, headers).end();
                return;
            }
            let body = fact.bytes;
            if (!incompressible.has(ext)) {
                const accepted = String(request.headers["accept-encoding"] || "");
                for (const [encoding, token] of [["br", /\bbr\b/], ["gzip", /\bgzip\b/]]) {
                    if (!token.test(accepted)) continue;
                    const copy = await encodedCopy(file, fact, encoding);
                    if (!copy) continue;
                    body = copy;
                    headers["Content-Encoding"] = encoding;
                    break;
                }
            }
            headers["Content-Length"] = body.length;
            response.writeHead(200, headers);
            response.end(request.method === "HEAD" ? undefined : body);
        } catch {
            response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        }
    });
    return new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, address, () => resolve(server));
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const [folder, address = "127.0.0.1", port = "8080"] = process.argv.slice(2);
    if (!folder) {
        console.error("usage: node web/serve.mjs FOLDER [ADDRESS] [PORT]");
        process.exit(2);
    }
    try {
        const server = await serve(folder, address, Number(port));
        const where = server.address();
        const host = where.family === "IPv6" ? `[${where.address}]` : where.address;
        console.log(`http://${host}:${where.port}/`);
    } catch (error) {
        // One line on what stood in the way, and what to do instead.
        const next = Number(port) + 1;
        if (error.code === "EADDRINUSE") {
            console.error(`serve: port ${port} on ${address} is taken by another program; ` +
                `choose another with ./scripts/web.sh --port ${next}`);
        } else if (error.code === "EACCES") {
            console.error(`serve: port ${port} on ${address} is not this user's to take; ` +
                `choose one above 1023 with ./scripts/web.sh --port ${next > 1023 ? next : 8080}`);
        } else {
            console.error(`serve: cannot listen on ${address} port ${port}: ${error.message}`);
        }
        process.exit(1);
    }
}
