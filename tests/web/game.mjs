// The game in a browser page, as the tests drive it: its state query (window.vesk.state, see
// web/page.js), fingers on the screen through the browser's own touch events, and where a
// point of the game's screen-space layer lands on the page (the view is letterboxed).
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";

// Debian's chromium: VESK_CHROMIUM, else the first of these names on PATH.
export function findChromium() {
  if (process.env.VESK_CHROMIUM) return process.env.VESK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      const path = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (path && existsSync(path)) return path;
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH: run scripts/deps.sh --web, or set VESK_CHROMIUM");
}

// Chromium refuses to start its sandbox as root; anyone else keeps it.
export function chromiumArgs() {
  const args = ["--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

// The colours of a PNG picture at points of it, [[r, g, b], ...], decoded by the page.
export function pngColours(page, png, points) {
  return page.evaluate(async ({ data, points }) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return points.map(([x, y]) => [...g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)]);
  }, { data: png.toString("base64"), points });
}

export class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.fingers = new Map(); // id -> {x, y} in page pixels
  }

  static async open(context) {
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log(`page error: ${e.message}`));
    page.on("console", (m) => {
      if (m.type() === "error" || /^vesk/.test(m.text())) console.log(`page: ${m.text()}`);
    });
    return new Game(page, await context.newCDPSession(page));
  }

  // Loads (or reloads) the page and waits for its first frame; returns the page's timings.
  // Without a url, the game's page again (loaded anew where the end of a game has left it).
  async boot(url) {
    this.fingers.clear();
    if (url) this.url = url;
    if (url || this.page.url() !== this.url) await this.page.goto(this.url);
    else await this.page.reload();
    await this.page.waitForFunction(() => window.vesk && window.vesk.firstFrameMs !== null, null, { timeout: 20000 });
    return this.page.evaluate(() => ({ ...window.vesk.timings }));
  }

  state(extra = []) {
    return this.page.evaluate((items) => window.vesk.state(items), extra);
  }

  // Polls the state (with the extra items) until pred(state) holds: that state, or an error
  // saying where the game was.
  async waitFor(what, pred, timeoutMs = 10000, extra = []) {
    const end = Date.now() + timeoutMs;
    let s;
    for (;;) {
      s = await this.state(extra);
      if (s && pred(s)) return s;
      if (Date.now() > end) {
        const brief = s && { room: s.room, roomFrame: s.roomFrame, x: s["o_char.x"], y: s["o_char.y"] };
        throw new Error(`waited ${timeoutMs} ms for ${what}; the game is at ${JSON.stringify(brief)}`);
      }
      await this.page.waitForTimeout(30);
    }
  }

  waitForRoom(room, timeoutMs = 10000) {
    return this.waitFor(`room ${room}`, (s) => s.room === room, timeoutMs);
  }

  // A point of the screen-space layer, in page pixels.
  async toPage(lx, ly) {
    const s = await this.state();
    const box = await this.page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    const [lw, lh] = s.layer;
    const [vw, vh] = s.view;
    const scale = Math.min(box.w / vw, box.h / vh);
    const vx = (lx * vw) / lw, vy = (ly * vh) / lh;
    return { x: box.x + (box.w - vw * scale) / 2 + vx * scale, y: box.y + (box.h - vh * scale) / 2 + vy * scale };
  }

  // The middle of the touch region of a key (37 left, 39 right, 38 jump), in page pixels.
  async region(key) {
    const s = await this.state();
    const r = s.regions.find((g) => g[0] === key);
    if (!r) throw new Error(`no touch region for key ${key} in ${s.room}`);
    const [lw, lh] = s.layer;
    // Only the part on the screen takes touches.
    const x0 = Math.max(0, r[1]), y0 = Math.max(0, r[2]);
    const x1 = Math.min(lw, r[1] + r[3]), y1 = Math.min(lh, r[2] + r[4]);
    return this.toPage((x0 + x1) / 2, (y0 + y1) / 2);
  }

  // ---- fingers: the browser's touch events, several at once -----------------------------
  async touch(type) {
    const touchPoints = [...this.fingers].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }
  async down(id, p) {
    this.fingers.set(id, p);
    await this.touch("touchStart");
  }
  async move(id, p) {
    this.fingers.set(id, p);
    await this.touch("touchMove");
  }
  // A finger lifted: the touch-end names the finger that leaves the screen (the browser
  // takes the fingers it lists as the ones lifted; the others stay down).
  async up(id) {
    const p = this.fingers.get(id);
    this.fingers.delete(id);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x: p.x, y: p.y, id }] });
  }
  async tap(p) {
    await this.page.touchscreen.tap(p.x, p.y);
  }
  async tapCentre() {
    const s = await this.state();
    await this.tap(await this.toPage(s.layer[0] / 2, s.layer[1] / 2));
  }

  // The colours the page shows at points of the screen-space layer, [[r, g, b], ...], read
  // from a screenshot of the page.
  async colours(points) {
    const at = [];
    for (const [lx, ly] of points) at.push(await this.toPage(lx, ly));
    return pngColours(this.page, await this.page.screenshot({ scale: "css" }), at.map((p) => [p.x, p.y]));
  }

  // Display frames (requestAnimationFrame) and logic frames over `ms` of wall time.
  async frameRate(ms) {
    const before = await this.state();
    const display = await this.page.evaluate(
      (span) =>
        new Promise((done) => {
          const times = [];
          const tick = (t) => {
            times.push(t);
            if (t - times[0] < span) requestAnimationFrame(tick);
            else done(times);
          };
          requestAnimationFrame(tick);
        }),
      ms);
    const after = await this.state();
    const seconds = (display[display.length - 1] - display[0]) / 1000;
    const gaps = display.slice(1).map((t, i) => t - display[i]);
    return {
      seconds,
      displayFps: gaps.length / seconds,
      logicFps: (after.frame - before.frame) / seconds,
      worstGapMs: Math.max(...gaps),
      longGaps: gaps.filter((g) => g > 25).length,
      room: after.room,
    };
  }
}
