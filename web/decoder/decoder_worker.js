// The picture worker's script, put before its program (decoder.cpp) as the program's own:
// the page (host.js) starts it, names the program's file in its first message, then sends it
// picture files; each is decoded in turn, and its picture goes back to the page, its pixels
// copied once out of the program's memory and then handed over whole. Should the program
// fail, the page hears so once and decodes its pictures itself.
//
//     page → worker: {wasm: URL}                          once, first
//                    {ticket, file: ArrayBuffer, sideLimit}
//     worker → page: {ready: true} | {failed: REASON}
//                    {ticket, width, height, pixelWidth, pixelHeight, pixels, facts, error}
"use strict";

(function () {
    let wasmUrl = null;
    let imports = null;
    let receive = null;
    let ready = false;
    let failed = false;
    const waiting = [];

    function fail(reason) {
        if (failed) return;
        failed = true;
        postMessage({ failed: String(reason) });
    }

    function instantiate() {
        if (!wasmUrl || !imports) return;
        // A host that serves the program under another type: compiled from its bytes instead.
        WebAssembly.instantiateStreaming(fetch(wasmUrl), imports)
            .catch(() => fetch(wasmUrl).then((response) => {
                if (!response.ok) throw new Error("HTTP " + response.status);
                return response.arrayBuffer();
            }).then((bytes) => WebAssembly.instantiate(bytes, imports)))
            .then((result) => receive(result.instance, result.module), fail);
    }

    Module.instantiateWasm = (givenImports, givenReceive) => {
        imports = givenImports;
        receive = givenReceive;
        instantiate();
        return {};
    };
    Module.onRuntimeInitialized = () => {
        ready = true;
        postMessage({ ready: true });
        waiting.splice(0).forEach(decode);
    };
    Module.onAbort = fail;
    Module.print = Module.printErr = (line) => console.warn("miravelle's picture worker: " + line);

    // Reads the answer decoder.cpp lays out: four 32-bit sizes, the pixels' and the error's
    // places, then the facts' numbers from byte 24.
    function decode({ ticket, file, sideLimit }) {
        if (failed) return;
        let answer = 0;
        try {
            const size = file.byteLength;
            const at = Module._malloc(Math.max(1, size));
            Module.HEAPU8.set(new Uint8Array(file), at);
            answer = Module._decoder_decode(at, size, sideLimit);
            Module._free(at);
            if (!answer) throw new Error("no memory for a picture");
            const words = Module.HEAP32.subarray(answer >> 2, (answer >> 2) + 6);
            const [width, height, pixelWidth, pixelHeight, pixelsAt, errorAt] = words;
            const facts = Module.HEAPF64.slice((answer + 24) >> 3, ((answer + 24) >> 3) + Module._decoder_fact_numbers());
            const pixels = pixelsAt ? Module.HEAPU8.slice(pixelsAt, pixelsAt + pixelWidth * pixelHeight * 4).buffer : null;
            const error = errorAt ? Module.UTF8ToString(errorAt) : "";
            Module._decoder_free(answer);
            postMessage({ ticket, width, height, pixelWidth, pixelHeight, pixels, facts, error },
                pixels ? [pixels, facts.buffer] : [facts.buffer]);
        } catch (error) {
            fail(error && error.message ? error.message : error);
        }
    }

    self.onmessage = (event) => {
        const message = event.data;
        if (message.wasm !== undefined) {
            wasmUrl = message.wasm;
            instantiate();
        } else if (ready) {
            decode(message);
        } else {
            waiting.push(message);
        }
    };
})();
