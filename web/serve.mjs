// A small web server for the built page (scripts/serve-web.sh, and the browser test): the
// files of one folder, on the loopback address only, compressed as a web host sends them
// (Brotli where the browser takes it, else gzip), with the types browsers insist on
// (application/wasm for streaming compilation, the manifest's own type).
//
//   node web/serve.mjs FOLDER [PORT]     serves until stopped (port 0: any free one)
//   node web/serve.mjs FOLDER PORT --link 9,60
//                                        as over a phone's link: 9 Mbit/s shared by every
//                                        response, 60 ms there and back (a new connection
//                                        costs one more round trip)
//   node web/serve.mjs --sizes FOLDER    prints what each file weighs as served, and the total
//
// Each file carries an ETag, so a browser that has it asks again with If-None-Match and is
// answered "not modified" (304, no body), as a web host does.
//
// As a module: const server = await serve(folder, port, {link: {mbps, rttMs}});
// server.url; server.sent() (bytes of bodies sent); server.requests() ([{path, status, bytes}]);
// server.hold(regex) holds the matching requests until the function it returns is called;
// server.refuse(regex, n) answers the next n matching requests "503 unavailable";
// server.close().
import { createServer } from "node:http";
import { readFile, stat, readdir } from "node:fs/promises";
import { join, extname, resolve, sep } from "node:path";
import { brotliCompressSync, gzipSync, constants } from "node:zlib";
import { createHash } from "node:crypto";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};
// Already compressed inside: sending them compressed again gains nothing.
const STORED = new Set([".png"]);

const packed = new Map(); // path -> { mtimeMs, br, gzip }

function compressed(path, mtimeMs, body) {
  const hit = packed.get(path);
  if (hit && hit.mtimeMs === mtimeMs) return hit;
  const entry = {
    mtimeMs,
    tag: createHash("sha256").update(body).digest("hex").slice(0, 20),
    br: brotliCompressSync(body, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 9, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
    }),
    gzip: gzipSync(body, { level: 9 }),
  };
  packed.set(path, entry);
  return entry;
}

// The body a browser asking with `accept` gets, and its encoding.
async function served(root, urlPath, accept) {
  let rel = decodeURIComponent(urlPath.split("?")[0]);
  if (rel.endsWith("/")) rel += "index.html";
  const path = resolve(root, "." + rel);
  if (path !== root && !path.startsWith(root + sep)) return null;
  let info;
  try {
    info = await stat(path);
  } catch {
    return null;
  }
  if (!info.isFile()) return null;
  const body = await readFile(path);
  const ext = extname(path);
  const type = TYPES[ext] || "application/octet-stream";
  const c = compressed(path, info.mtimeMs, body);
  const tag = (encoding) => `"${c.tag}${encoding ? "-" + encoding : ""}"`;
  if (STORED.has(ext)) return { body, type, encoding: null, raw: body.length, etag: tag(null) };
  if (/\bbr\b/.test(accept || "")) return { body: c.br, type, encoding: "br", raw: body.length, etag: tag("br") };
  if (/\bgzip\b/.test(accept || "")) return { body: c.gzip, type, encoding: "gzip", raw: body.length, etag: tag("gzip") };
  return { body, type, encoding: null, raw: body.length, etag: tag(null) };
}

// Every file of the folder (its build's own files aside), as paths from the root ("/vesk.js").
async function servedFiles(root) {
  const files = [];
  async function walk(dir) {
    for (const e of await readdir(dir, { withFileTypes: true })) {
      const p = join(dir, e.name);
      if (e.isDirectory()) {
        if (e.name !== "CMakeFiles" && !e.name.startsWith(".")) await walk(p);
      } else if (e.isFile() && !/\.(ninja|cmake|txt|log|json|a|o|d)$/.test(e.name)) {
        files.push("/" + p.slice(root.length + 1).split(sep).join("/"));
      }
    }
  }
  await walk(root);
  return files;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, Math.max(0, ms)));

// A link of `mbps` megabits a second that every response shares, `rttMs` there and back.
function makeLink({ mbps, rttMs }) {
  const bytesPerMs = (mbps * 1e6) / 8 / 1000;
  let freeAt = 0;  // when the link has sent everything queued so far
  const CHUNK = 16 * 1024;
  return {
    rttMs,
    async send(res, body) {
      for (let at = 0; at < body.length; at += CHUNK) {
        const piece = body.subarray(at, at + CHUNK);
        const now = performance.now();
        freeAt = Math.max(now, freeAt) + piece.length / bytesPerMs;
        await sleep(freeAt - now);
        if (!res.write(piece)) await new Promise((ok) => res.once("drain", ok));
      }
      res.end();
    },
  };
}

export async function serve(folder, port = 0, options = {}) {
  const root = resolve(folder);
  const link = options.link ? makeLink(options.link) : null;
  let sentBytes = 0;
  const log = [];
  const holds = [];  // {pattern, waiting: [resolve]}
  const refusals = [];  // {pattern, left}
  // Compressed before the first request, as a host serves prepared files.
  for (const f of await servedFiles(root)) await served(root, f, "br");
  const server = createServer(async (req, res) => {
    try {
      if (link) {
        // The request's way there and the answer's first byte back; a new connection has
        // its handshake first.
        const fresh = !req.socket.vesk;
        req.socket.vesk = true;
        await sleep(link.rttMs * (fresh ? 2 : 1));
      }
      for (const h of holds)
        if (h.pattern.test(req.url)) await new Promise((ok) => (h.released ? ok() : h.waiting.push(ok)));
      const refused = refusals.find((r) => r.left > 0 && r.pattern.test(req.url));
      if (refused) {
        refused.left -= 1;
        log.push({ path: req.url, status: 503, bytes: 0 });
        res.writeHead(503, { "Content-Type": "text/plain", "Cache-Control": "no-store" });
        res.end("unavailable\n");
        return;
      }
      const file = await served(root, req.url, req.headers["accept-encoding"]);
      if (!file) {
        log.push({ path: req.url, status: 404, bytes: 0 });
        res.writeHead(404, { "Content-Type": "text/plain" });
        res.end("not found\n");
        return;
      }
      const headers = { "Content-Type": file.type, "Cache-Control": "no-cache", ETag: file.etag, Vary: "Accept-Encoding" };
      if (req.headers["if-none-match"] === file.etag) {
        log.push({ path: req.url, status: 304, bytes: 0 });
        res.writeHead(304, headers);
        res.end();
        return;
      }
      headers["Content-Length"] = file.body.length;
      if (file.encoding) headers["Content-Encoding"] = file.encoding;
      res.writeHead(200, headers);
      if (req.method === "HEAD") {
        res.end();
        return;
      }
      sentBytes += file.body.length;
      log.push({ path: req.url, status: 200, bytes: file.body.length });
      if (link) await link.send(res, file.body);
      else res.end(file.body);
    } catch (e) {
      res.writeHead(500, { "Content-Type": "text/plain" });
      res.end(String(e) + "\n");
    }
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", ok);
  });
  const { port: actual } = server.address();
  return {
    url: `http://localhost:${actual}/`,
    port: actual,
    sent: () => sentBytes,
    requests: () => log.slice(),
    refuse(pattern, times = 1) {
      refusals.push({ pattern, left: times });
    },
    hold(pattern) {
      const h = { pattern, waiting: [], released: false };
      holds.push(h);
      return () => {
        h.released = true;
        for (const ok of h.waiting.splice(0)) ok();
      };
    },
    close: () => {
      for (const h of holds) {
        h.released = true;
        for (const ok of h.waiting.splice(0)) ok();
      }
      server.closeAllConnections?.();
      return new Promise((ok) => server.close(ok));
    },
    server,
  };
}

// The files the service worker keeps (the whole download) with their sizes as sent (Brotli
// and gzip), largest first.
export async function sizes(folder) {
  const root = resolve(folder);
  const sw = await readFile(join(root, "sw.js"), "utf8");
  const list = /const FILES = \[([^\]]*)\]/.exec(sw);
  if (!list) throw new Error(`${root}/sw.js names no files`);
  const files = ["/sw.js", ...[...list[1].matchAll(/"\.\/([^"]+)"/g)].map((m) => "/" + m[1])];
  const rows = [];
  for (const rel of files) {
    const br = await served(root, rel, "br");
    const gz = await served(root, rel, "gzip");
    if (!br) throw new Error(`${root}${rel} is missing`);
    rows.push({ file: rel.slice(1), raw: br.raw, br: br.body.length, gzip: gz.body.length });
  }
  rows.sort((a, b) => b.br - a.br);
  return rows;
}

// The files a first visit downloads before its first frame: the page, the program, the first
// piece of the packed files and the loading screen's icon, as drawn (the later pieces and the
// home-screen icons come after).
export async function firstDownload(folder) {
  const root = resolve(folder);
  const index = await readFile(join(root, "pieces.js"), "utf8");
  const pieces = JSON.parse(index.slice(index.indexOf("{"), index.lastIndexOf("}") + 1)).pieces;
  const later = new Set(pieces.slice(1).map((p) => p.url));
  return (await sizes(folder)).map((r) => r.file)
    .filter((f) => !later.has(f) && !(f.startsWith("icons/") && f !== "icons/vesk.svg"));
}

const isMain = process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href;
if (isMain) {
  const args = process.argv.slice(2);
  if (args[0] === "--sizes") {
    const folder = args[1] || "build-web";
    const rows = await sizes(folder);
    const first = new Set(await firstDownload(folder));
    const mb = (n) => (n / 1e6).toFixed(2).padStart(6) + " MB";
    const width = Math.max(28, ...rows.map((r) => r.file.length + 2));
    let raw = 0, br = 0, gz = 0, firstBr = 0;
    console.log(`download as served:${" ".repeat(width - 13)}file   brotli     gzip`);
    for (const r of rows) {
      const mark = first.has(r.file) ? "*" : " ";
      console.log(`${mark} ${r.file.padEnd(width)} ${mb(r.raw)} ${mb(r.br)} ${mb(r.gzip)}`);
      raw += r.raw;
      br += r.br;
      gz += r.gzip;
      if (first.has(r.file)) firstBr += r.br;
    }
    console.log(`  ${"total".padEnd(width)} ${mb(raw)} ${mb(br)} ${mb(gz)}`);
    console.log(`* the first download, before the first frame: ${mb(firstBr).trim()} (Brotli)`);
  } else {
    const at = args.indexOf("--link");
    let link;
    if (at >= 0) {
      const [mbps, rttMs] = (args[at + 1] || "9,60").split(",").map(Number);
      link = { mbps, rttMs };
      args.splice(at, 2);
    }
    const s = await serve(args[0] || "build-web", Number(args[1] || 8080), { link });
    console.log(`Vesk is served at ${s.url} (Ctrl+C stops it)`);
  }
}
