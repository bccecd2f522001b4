// A small static server for the page: `node web/serve.mjs FOLDER [ADDRESS] [PORT]`. Port 0
// picks a free one; the address it listens on is printed as the first line. Only files inside
// FOLDER are served.
import { createReadStream, promises as fs } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";

const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".json": "application/json",
};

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
        if (file !== root && !file.startsWith(root + path.sep)) {
            response.writeHead(403).end();
            return;
        }
        try {
            const info = await fs.stat(file);
            if (!info.isFile()) throw new Error("not a file");
            response.writeHead(200, {
                "Content-Type": types[path.extname(file)] || "application/octet-stream",
                "Content-Length": info.size,
                "Cache-Control": "no-cache",
            });
            if (request.method === "HEAD") {
                response.end();
                return;
            }
            createReadStream(file).pipe(response);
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
    const server = await serve(folder, address, Number(port));
    const where = server.address();
    const host = where.family === "IPv6" ? `[${where.address}]` : where.address;
    console.log(`http://${host}:${where.port}/`);
}
