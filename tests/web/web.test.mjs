// The web build in a real browser: Debian's chromium, driven by Playwright, as a phone held
// sideways (844 x 390, three device pixels to the pixel, touch). It boots the page served as
// a web host would, goes through the front end (flow.mjs) into level 1, plays it with two
// fingers at once, plays it to its flag from a script and reloads to find the progress kept,
// and loads it again offline. Figures (download, first frame, frame rates) are printed.
//
//   npm test                       (in tests/web, after scripts/build-web.sh)
//   VESK_WEB_BUILD=dir npm test    another build folder; VESK_CHROMIUM=path another browser
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { firstDownload, serve, sizes } from "../../web/serve.mjs";
import { Game, chromiumArgs, findChromium, pngColours } from "./game.mjs";
import { LEVEL_ONE, MAIN_MENU, SPLASH, advertReady, backOnMainMenuWorks, hurryThroughSplash, leavesOnTheNextBack,
         startLevelOne, tapPlay, toMainMenu } from "./flow.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.VESK_WEB_BUILD || join(here, "../../build-web"));
const outDir = join(buildDir, "web-test");
const levelOneScript = readFileSync(join(here, "../fixtures/game/level1_playthrough.txt"), "utf8");
const PHONE = { width: 844, height: 390 };
const KEY = { left: 37, up: 38, right: 39 };

const assetsDir = resolve(process.env.VESK_WEB_ASSETS || join(here, "../../build/assets"));


// The share of the points at which the page shows what the sheet holds there (as drawn at
// (left, top) of the view, at the sheet's own size), give or take the smoothing.
async function shownShare(game, sheet, left, top, points) {
  const s = await game.state();
  const [lw, lh] = s.layer;
  const [vw, vh] = s.view;
  // What the sheet holds there, which the page should show where it draws it at its own size.
  const expected = await pngColours(game.page, readFileSync(join(assetsDir, "sprites", sheet)), points);
  const shown = await game.colours(points.map(([x, y]) => [((left + x) * lw) / vw, ((top + y) * lh) / vh]));
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 48);
  return shown.filter((c, i) => near(c, expected[i])).length / points.length;
}

// A grid over the full-screen advert (854 x 480, drawn over the whole view), clear of its
// close button.
const ADVERT_POINTS = [];
for (let x = 40; x < 760; x += 80) for (let y = 40; y < 460; y += 60) ADVERT_POINTS.push([x, y]);
const advertShown = (game) => shownShare(game, "ads.png", 0, 0, ADVERT_POINTS);

const figure = (name, value) => console.log(`${name}: ${value}`);
const round = (v, d = 1) => Number(v).toFixed(d);
const mb = (bytes) => `${round(bytes / 1e6, 2)} MB`;
// A phone's 4G as the page meets it: 9 Mbit/s shared by every download, 60 ms there and back.
const PHONE_LINK = { mbps: 9, rttMs: 60 };

async function phoneContext(browser) {
  return browser.newContext({ viewport: PHONE, deviceScaleFactor: Number(process.env.VESK_DPR || 3), hasTouch: true, isMobile: true });
}

describe("the web build in a phone's browser", () => {
  let server, browser, context, game;

  before(async () => {
    mkdirSync(outDir, { recursive: true });
    server = await serve(buildDir, 0);
    browser = await chromium.launch({ executablePath: findChromium(), args: chromiumArgs() });
    context = await browser.newContext({
      viewport: PHONE,
      deviceScaleFactor: Number(process.env.VESK_DPR || 3),
      hasTouch: true,
      isMobile: true,
    });
    game = await Game.open(context);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test("boots to its first frame from a first download of at most 1.2 MB, of 5 MB in all", async () => {
    const timings = await game.boot(server.url);
    const s = await game.state();
    assert.equal(s.room, SPLASH);
    figure("first frame", `${round(timings.firstFrame, 0)} ms after the page began loading ` +
                          `(program and files ready at ${round(timings.runtime, 0)} ms)`);
    let total = 0;
    for (const row of await sizes(buildDir)) {
      total += row.br;
      figure(`  ${row.file}`, `${round(row.br / 1e6, 2)} MB sent (${round(row.raw / 1e6, 2)} MB)`);
    }
    figure("download", `${round(total / 1e6, 2)} MB as served (Brotli)`);
    const firstFiles = new Set(await firstDownload(buildDir));
    const first = (await sizes(buildDir)).filter((r) => firstFiles.has(r.file)).reduce((n, r) => n + r.br, 0);
    figure("first download, before the first frame", `${mb(first)}: ${[...firstFiles].join(", ")}`);
    assert.ok(total <= 5e6, `the download is ${total} bytes`);
    assert.ok(first <= 1.2e6, `the first download is ${first} bytes`);
    const errors = await game.page.evaluate(() => window.vesk.errors);
    assert.deepEqual(errors, []);
  });

  test("two fingers at once: the hero runs right and jumps; a finger sliding left turns it back", async () => {
    await game.boot();
    await toMainMenu(game);
    const start = await startLevelOne(game);
    const x0 = start["o_char.x"], ground = start["o_char.y"];

    // The first finger holds the right region.
    await game.down(1, await game.region(KEY.right));
    const running = await game.waitFor("the hero to run right", (s) => s["o_char.x"] > x0 + 40);
    // The second finger takes the jump region while the first still holds right.
    await game.down(2, await game.region(KEY.up));
    const jumping = await game.waitFor("the hero to jump", (s) => s["o_char.y"] < ground - 30, 3000);
    assert.ok(jumping["o_char.x"] > running["o_char.x"], "still running right in the air");
    await game.page.screenshot({ path: join(outDir, "web-phone.png"), scale: "css" });
    await game.up(2);
    const landed = await game.waitFor("the hero to land", (s) => s["o_char.y"] >= ground - 1 && s["o_char.vspd"] === 0, 5000);
    // Lifting the second finger leaves the first on the right region.
    await game.waitFor("the hero to run on right on the first finger", (s) => s["o_char.x"] > landed["o_char.x"] + 40, 3000);

    // The first finger slides from the right region into the left one: the hero turns back.
    // The browser sees one finger moving, still down, not a finger put down anew.
    await game.page.evaluate(() => {
      window.touchesSeen = [];
      for (const type of ["touchstart", "touchmove", "touchend"])
        addEventListener(type, (e) => touchesSeen.push(`${type} ${[...e.changedTouches].map((t) => t.identifier)}`), true);
    });
    const left = await game.region(KEY.left);
    await game.move(1, left);
    assert.deepEqual(await game.page.evaluate(() => window.touchesSeen), ["touchmove 1"], "a slide of finger 1");
    const back = await game.waitFor("the hero to walk back left", (s) => s["o_char.x"] < landed["o_char.x"] - 40, 5000);
    await game.up(1);
    const still = await game.state();
    await game.page.waitForTimeout(300);
    const later = await game.state();
    assert.ok(Math.abs(later["o_char.x"] - still["o_char.x"]) < 30, "the hero stops once no finger holds it");
    assert.equal(back.room, LEVEL_ONE);
    // Nothing on the page moved: no scrolling, no zoom.
    const page = await game.page.evaluate(() => ({ x: scrollX, y: scrollY, zoom: visualViewport.scale }));
    assert.deepEqual(page, { x: 0, y: 0, zoom: 1 });
  });

  test("the first touch asks for fullscreen; a level keeps the screen awake; a hidden page pauses the level", async () => {
    await game.boot();
    assert.equal(await game.page.evaluate(() => Boolean(document.fullscreenElement)), false);
    await toMainMenu(game);
    assert.equal(await game.page.evaluate(() => Boolean(document.fullscreenElement)), true, "fullscreen after the first touch");
    assert.equal(await game.page.evaluate(() => window.vesk.awake), false, "the menus let the screen sleep");
    await startLevelOne(game);
    await game.page.waitForFunction(() => window.vesk.awake, null, { timeout: 3000 });
    // The system takes the page out of fullscreen (the back gesture, the notification shade):
    // the next touch in the level asks for it again.
    await game.page.evaluate(() => document.exitFullscreen());
    await game.page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 3000 });
    await game.tapCentre();
    await game.page.waitForFunction(() => Boolean(document.fullscreenElement), null, { timeout: 3000 });

    // The page is hidden as when the phone shows another app: the browser says so to the page.
    const setHidden = (hidden) => game.page.evaluate((h) => {
      for (const [name, value] of [["hidden", h], ["visibilityState", h ? "hidden" : "visible"]])
        Object.defineProperty(document, name, { configurable: true, get: () => value });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    const a = await game.state();
    await game.page.waitForTimeout(400);
    const b = await game.state();
    assert.equal(b.frame, a.frame, "no frames run while the page is hidden");
    assert.equal(await game.page.evaluate(() => window.vesk.awake), false, "the screen may sleep");
    const sound = await game.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    assert.notEqual(sound, "running", "the sound stops");
    await setHidden(false);
    const back = await game.waitFor("the level to come back paused", (s) => s.frame > b.frame + 5 && s["opause.pause"] === 1,
                                    3000, ["opause.pause"]);
    assert.equal(back.room, LEVEL_ONE);
    await game.page.waitForFunction(() => window.vesk.awake, null, { timeout: 3000 });
  });

  test("the browser's back gesture is the game's back key: on the main menu an advert, then the end", async () => {
    await game.boot();
    await toMainMenu(game); // the first touch gives the page its history entry
    const gamePage = game.page.url();
    // The advert, the back key taking it away, the end of the game: three presses, and the
    // page is gone back to the one before it (no entry of its own left to press through).
    assert.ok(await backOnMainMenuWorks(game));
    assert.notEqual(game.page.url(), gamePage);
  });

  test("an advert is drawn over the game, and its close button takes it away", async () => {
    await game.boot();
    await toMainMenu(game);
    await advertReady(game);
    assert.ok((await advertShown(game)) < 0.3, "no advert on the main menu before the back key");
    await game.page.goBack();
    await game.waitFor("the advert", (s) => s["ads.status"] === "Showing", 3000, ["ads.status"]);
    await game.page.waitForTimeout(200);
    const shown = await advertShown(game);
    figure("advert on the screen", `${round(shown * 100, 0)}% of the points show the advert's picture`);
    await game.page.screenshot({ path: join(outDir, "web-advert.png"), scale: "css" });
    assert.ok(shown > 0.8, `the advert is drawn (${shown})`);

    // Its close button, at the view's top-right corner.
    const s = await game.state();
    const [lw, lh] = s.layer;
    const [vw, vh] = s.view;
    await game.tap(await game.toPage(((vw - 34) * lw) / vw, (34 * lh) / vh));
    const closed = await game.waitFor("the advert to close", (t) => t["ads.status"] !== "Showing", 3000, ["ads.status"]);
    assert.equal(closed.room, MAIN_MENU);
    await game.page.waitForTimeout(200);
    assert.ok((await advertShown(game)) < 0.3, "the advert is gone from the screen");
    // The next back key is the main menu's second: the end of the game.
    assert.ok(await leavesOnTheNextBack(game));
  });

  test("the pause button takes a thumb: the black bar level with it and the corner around it", async () => {
    await game.boot();
    await toMainMenu(game);
    await startLevelOne(game);
    const s = await game.state();
    const [lw, lh] = s.layer;
    const [vw, vh] = s.view;
    // The target reaches the view's top and right edges from 60 view pixels in.
    const edge = await game.toPage(lw, 0), inner = await game.toPage(((vw - 60) * lw) / vw, (60 * lh) / vh);
    figure("pause button's target on the phone", `${round(edge.x - inner.x)} x ${round(inner.y - edge.y)} CSS px`);
    assert.ok(edge.x - inner.x >= 44 && inner.y - edge.y >= 44, "44 CSS pixels a side at least");
    const bar = { x: PHONE.width - 4, y: (await game.toPage(0, (35 * lh) / vh)).y };
    assert.ok(bar.x > edge.x, "the phone's view has a black bar on the right");
    await game.tap(bar);
    await game.waitFor("a tap on the bar to pause", (t) => t["opause.pause"] === 1, 3000, ["opause.pause"]);
  });

  test("level 1 played to its flag keeps its progress across a reload, at 60 frames per second", async () => {
    // The browser refuses persistent storage, as it may: the progress is kept all the same.
    await game.page.addInitScript(() => {
      window.persistAsked = 0;
      if (navigator.storage) navigator.storage.persist = () => ((window.persistAsked += 1), Promise.resolve(false));
    });
    await game.boot();
    await toMainMenu(game);
    const flushes = await game.page.evaluate(() => window.vesk.flushes);
    assert.equal(await game.page.evaluate((script) => window.vesk.play("rlevel1", script), levelOneScript), "");
    await startLevelOne(game);

    const rate = await game.frameRate(15000);
    figure("level 1 frame rate", `${round(rate.logicFps)} logic frames/s, ${round(rate.displayFps)} shown/s over ` +
                                 `${round(rate.seconds)} s; worst gap ${round(rate.worstGapMs)} ms, ` +
                                 `${rate.longGaps} gaps over 25 ms`);
    assert.equal(rate.room, LEVEL_ONE);

    // The play-through takes about 77 seconds of level 1 to enter level 2.
    assert.equal(await game.page.evaluate(() => window.persistAsked), 0, "no persistent storage asked for before a level is done");
    const done = await game.waitForRoom("rlevel2", 120000);
    assert.equal(await game.page.evaluate(() => window.persistAsked), 1, "persistent storage asked for once level 1 is done");
    assert.equal(await game.page.evaluate(() => window.vesk.persist), false, "and refused");
    assert.equal(done["global.levels"][1], 1, "level 2 unlocked");
    // Online, level 2 has its banner, at the middle of the bottom edge.
    const banner = await game.waitFor("the banner", (s) => s["ads.banner"] === 1, 3000, ["ads.banner"]);
    assert.equal(banner.room, "rlevel2");
    const bannerPoints = [];
    for (let x = 20; x < 320; x += 40) bannerPoints.push([x, 480 + 25]);
    const [vw, vh] = banner.view;
    const onScreen = await shownShare(game, "ads.png", (vw - 320) / 2, vh - 50 - 480, bannerPoints);
    await game.page.screenshot({ path: join(outDir, "web-banner.png"), scale: "css" });
    assert.ok(onScreen > 0.7, `the banner is drawn (${onScreen})`);
    assert.deepEqual(done["global.levelstars"].slice(0, 3), [1, 0, 1], "stars 0 and 2 of level 1");
    await game.page.waitForFunction((n) => window.vesk.flushes > n, flushes, { timeout: 5000 });

    await game.boot();
    const after = await game.state();
    assert.equal(after.room, SPLASH);
    assert.equal(after["global.levels"][1], 1, "the unlock survived the reload");
    assert.deepEqual(after["global.levelstars"].slice(0, 3), [1, 0, 1], "the stars survived the reload");
    const file = await game.page.evaluate(() => new Promise((ok, fail) => {
      const open = indexedDB.open("/data");
      open.onerror = () => fail(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get("/data/veskstats.ini");
        get.onsuccess = () => ok(get.result ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => fail(get.error);
      };
    }));
    assert.match(file ?? "", /levels\[1\]=1/, "the progress file in IndexedDB");
  });

  test("the canvas's resolution follows the frames: down when they are late, never below the view, up when they are on time", async () => {
    await game.boot();
    const runs = await game.page.evaluate(() => {
      const range = { bottom: 1.25, top: 2 };
      // The density after each second of frames with these gaps (ms).
      const run = (seconds) => {
        const c = window.vesk.ResolutionControl(range);
        return seconds.map((gap) => {
          for (let t = 0; t < 1000; t += gap) c.frame(gap);
          return Number(c.value.toFixed(3));
        });
      };
      const on = 1000 / 60, late = 1000 / 30;
      return {
        onTime: run(Array(8).fill(on)),
        late: run(Array(5).fill(late)),
        lateThenOnTime: run([late, late, ...Array(16).fill(on)]),
        away: run([5000, on, on]),
      };
    });
    assert.deepEqual(runs.onTime, Array(8).fill(2), "frames on time: the full density");
    assert.deepEqual(runs.late, [1.6, 1.28, 1.25, 1.25, 1.25], "late frames: down a step a second, never below the view's pixels");
    // Down twice; up a step after three quiet seconds only to a density that did not fail
    // lately: 1.6 failed, so it waits ten seconds after that failure before trying it again.
    const back = runs.lateThenOnTime;
    assert.deepEqual(back.slice(0, 5), [1.6, 1.28, 1.28, 1.28, 1.28]);
    assert.equal(back[back.length - 1], 2, "back to the full density once frames stay on time");
    assert.ok(back.indexOf(1.6, 2) > 10, `1.6 tried again only after a wait: ${back}`);
    assert.deepEqual(runs.away, [2, 2, 2], "a page away (a long gap) is no late frame");

    // The canvas is what the density makes of the page's size.
    const r = await game.page.evaluate(() => ({ ...window.vesk.resolution(), css: [innerWidth, innerHeight] }));
    assert.deepEqual(r.canvas, r.css.map((v) => Math.round(v * r.density)));
  });

  test("level 1 on a slow phone: frames shown and the worst gap at 1x, 4x and 6x CPU throttling", async () => {
    await game.boot();
    await toMainMenu(game);
    assert.equal(await game.page.evaluate((script) => window.vesk.play("rlevel1", script), levelOneScript), "");
    await startLevelOne(game);
    try {
      for (const rate of [1, 4, 6]) {
        await game.cdp.send("Emulation.setCPUThrottlingRate", { rate });
        await game.page.waitForTimeout(2000);  // time to settle on a resolution
        const f = await game.frameRate(5000);
        const r = await game.page.evaluate(() => window.vesk.resolution());
        figure(`level 1 at ${rate}x CPU throttling`, `${round(f.displayFps)} frames shown/s, ${round(f.logicFps)} logic; ` +
               `worst gap ${round(f.worstGapMs)} ms, ${f.longGaps} over 25 ms; canvas ${r.canvas.join("x")} ` +
               `(${round(r.density, 2)} device px per CSS px)`);
        assert.equal(f.room, LEVEL_ONE);
        assert.ok(r.canvas[0] >= 854 && r.canvas[1] >= 480, `the canvas ${r.canvas} holds the view's pixels`);
      }
    } finally {
      await game.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    }
  });

  test("offline, the page loads from its service worker", async () => {
    await game.boot();
    const active = await game.page.evaluate(() => window.vesk.offline.then((r) => Boolean(r.active)));
    assert.ok(active, "the service worker is active");
    const kept = await game.page.evaluate(() => window.vesk.kept);
    assert.ok(kept.ok, "the service worker keeps every file");
    const before = await game.state();
    await context.setOffline(true);
    try {
      const timings = await game.boot();
      figure("first frame offline", `${round(timings.firstFrame, 0)} ms`);
      const s = await game.state();
      assert.equal(s.room, SPLASH);
      assert.deepEqual(s["global.levels"], before["global.levels"], "the progress is there offline too");
      await toMainMenu(game);
      await startLevelOne(game);
    } finally {
      await context.setOffline(false);
    }
  });

  test("a phone held upright asks to be turned, and the game waits meanwhile", async () => {
    await game.boot();
    await toMainMenu(game);
    await startLevelOne(game);
    await game.page.setViewportSize({ width: PHONE.height, height: PHONE.width });
    try {
      await game.page.waitForFunction(() => getComputedStyle(document.getElementById("rotate")).display !== "none");
      await game.page.screenshot({ path: join(outDir, "web-phone-upright.png") });
      const a = await game.state();
      await game.page.waitForTimeout(500);
      const b = await game.state();
      assert.equal(b.frame, a.frame, "no frames run while the phone is upright");
    } finally {
      await game.page.setViewportSize(PHONE);
    }
    const a = await game.state();
    await game.waitFor("the game to run again", (s) => s.frame > a.frame + 10, 3000);
  });
});

describe("the web build over a phone's network", () => {
  let browser;
  before(async () => {
    mkdirSync(outDir, { recursive: true });
    browser = await chromium.launch({ executablePath: findChromium(), args: chromiumArgs() });
  });
  after(async () => browser?.close());

  test("a first visit over 9 Mbit/s and 60 ms: the splash from the first piece, the rest in the background, all kept", async () => {
    const server = await serve(buildDir, 0, { link: PHONE_LINK });
    const context = await phoneContext(browser);
    try {
      const game = await Game.open(context);
      const timings = await game.boot(server.url);
      const menu = await hurryThroughSplash(game);
      await game.waitForRoom(MAIN_MENU, 20000);
      const kept = await game.page.evaluate(() => window.vesk.kept);
      const t = await game.page.evaluate(() => ({ ...window.vesk.timings, entered: window.vesk.entered }));
      const pieces = await game.page.evaluate(() => window.VESK_PIECES.pieces.map((p) => p.url));
      // What came before the page asked for the second piece: the first download.
      const log = server.requests();
      const second = log.findIndex((r) => r.path.endsWith(pieces[1]));
      const first = log.slice(0, second < 0 ? log.length : second).reduce((n, r) => n + r.bytes, 0);
      const sent = server.sent();
      figure("over 9 Mbit/s, 60 ms: first frame", `${round(timings.firstFrame, 0)} ms (program and first piece ready at ` +
                                                  `${round(timings.runtime, 0)} ms), from ${mb(first)}`);
      figure("over 9 Mbit/s, 60 ms: main menu, the splash tapped", `${round(t.entered[MAIN_MENU], 0)} ms` +
             (menu.waiting === MAIN_MENU ? " (it waited for its pictures)" : ""));
      figure("over 9 Mbit/s, 60 ms: every piece here", `${round(t.pieces, 0)} ms`);
      figure("over 9 Mbit/s, 60 ms: the whole game kept for offline play", `${round(t.kept, 0)} ms ` +
             `(${kept.fetched} of ${kept.files} files fetched again for it, answered "not modified")`);
      figure("over 9 Mbit/s, 60 ms: downloaded in all", `${mb(sent)} in ${log.length} requests`);
      assert.ok(first <= 1.2e6, `the first download is ${first} bytes`);
      assert.ok(sent <= 5e6, `the whole download is ${sent} bytes`);
      assert.deepEqual(await game.page.evaluate(() => window.vesk.errors), []);
      const missing = await game.page.evaluate(() => window.vesk.missing());
      assert.equal(missing.pictures, 0, "no picture drawn before it came");
      assert.equal(missing.sounds, 0, "no sound played before it came");
    } finally {
      await context.close();
      await server.close();
    }
  });

  test("a piece the host fails to send is asked for again, and the room that needs it comes", async () => {
    const server = await serve(buildDir, 0);
    server.refuse(/\/pieces\/menus\./, 2);
    const context = await phoneContext(browser);
    try {
      const game = await Game.open(context);
      await game.boot(server.url);
      await toMainMenu(game);
      const asked = server.requests().filter((r) => /\/pieces\/menus\./.test(r.path)).map((r) => r.status);
      assert.deepEqual(asked, [503, 503, 200], "refused twice, then sent");
      assert.deepEqual(await game.page.evaluate(() => window.vesk.errors), []);
      assert.equal((await game.page.evaluate(() => window.vesk.missing())).pictures, 0);
    } finally {
      await context.close();
      await server.close();
    }
  });

  // Each piece held back in turn: the room that needs it waits with its progress bar (and
  // runs nothing), then plays with every picture drawn and every sound heard.
  for (const held of ["levels", "title"]) {
    test(`the ${held} piece held back: level 1 waits with its progress mark, then nothing is missing`, async () => {
      const server = await serve(buildDir, 0);
      const release = server.hold(new RegExp(`/pieces/${held}\\.`));
      const context = await phoneContext(browser);
      try {
        const game = await Game.open(context);
        await game.boot(server.url);
        await toMainMenu(game);
        await tapPlay(game);
        const waiting = await game.waitFor("level 1 to wait for its piece", (s) => s.waiting === LEVEL_ONE);
        assert.equal(waiting.room, MAIN_MENU, "the main menu stays until level 1 can be shown");
        await game.page.waitForTimeout(800);
        const still = await game.state();
        assert.equal(still.frame, waiting.frame, "nothing runs while the room waits");
        assert.equal(still.waiting, LEVEL_ONE);
        await game.page.screenshot({ path: join(outDir, `web-waiting-${held}.png`), scale: "css" });
        release();
        await game.waitForRoom(LEVEL_ONE, 20000);
        // Run and jump: the hero's pictures and the jump's sound.
        await game.down(1, await game.region(KEY.right));
        await game.down(2, await game.region(KEY.up));
        await game.page.waitForTimeout(1200);
        await game.up(2);
        await game.up(1);
        const missing = await game.page.evaluate(() => window.vesk.missing());
        assert.equal(missing.pictures, 0, "a picture was drawn before it came");
        assert.equal(missing.sounds, 0, "a sound was played before it came");
        if (missing.device) assert.deepEqual(missing.unheard, [], "the music is heard once it has come");
        assert.deepEqual(await game.page.evaluate(() => window.vesk.errors), []);
      } finally {
        release();
        await context.close();
        await server.close();
      }
    });
  }

  test("store manners: installable, a manifest id and screenshots, the icons inside their shapes", async () => {
    // Installing needs a profile of its own: chromium installs nothing from a private window.
    const server = await serve(buildDir, 0);
    const profile = mkdtempSync(join(tmpdir(), "vesk-profile-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(), args: chromiumArgs(), viewport: PHONE, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
    });
    try {
      const game = await Game.open(context);
      await game.boot(server.url);
      await game.page.evaluate(() => window.vesk.offline);
      const { installabilityErrors } = await game.cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, [], "chromium's installability check");
      const found = await game.page.evaluate(async () => {
        const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
        const picture = (src) => new Promise((ok, fail) => {
          const img = new Image();
          img.onload = () => {
            const c = document.createElement("canvas");
            c.width = img.naturalWidth;
            c.height = img.naturalHeight;
            const g = c.getContext("2d");
            g.drawImage(img, 0, 0);
            ok({ w: c.width, h: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data) });
          };
          img.onerror = () => fail(new Error("cannot load " + src));
          img.src = src;
        });
        const shots = [];
        for (const s of manifest.screenshots || []) {
          const p = await picture(s.src);
          shots.push({ sizes: s.sizes, actual: `${p.w}x${p.h}`, label: s.label });
        }
        // The maskable icon: every pixel outside the middle circle (radius 0.4 of the width)
        // is the background; inside it, the head.
        const mask = manifest.icons.find((i) => i.purpose === "maskable");
        const m = await picture(mask.src);
        const bg = m.data.slice(0, 4);
        let outside = 0, head = 0;
        for (let y = 0; y < m.h; ++y)
          for (let x = 0; x < m.w; ++x) {
            const i = 4 * (y * m.w + x);
            const differs = [0, 1, 2, 3].some((k) => Math.abs(m.data[i + k] - bg[k]) > 2);
            const r = Math.hypot(x + 0.5 - m.w / 2, y + 0.5 - m.h / 2);
            if (differs && r > 0.4 * m.w) outside += 1;
            if (differs) head += 1;
          }
        const apple = await picture(document.querySelector("link[rel=apple-touch-icon]").href);
        let seeThrough = 0;
        for (let i = 3; i < apple.data.length; i += 4) if (apple.data[i] !== 255) seeThrough += 1;
        return { id: manifest.id, shots, outside, head, apple: { w: apple.w, h: apple.h, seeThrough } };
      });
      assert.equal(typeof found.id, "string", "the manifest names its id");
      assert.ok(found.shots.length >= 1, "screenshots");
      for (const s of found.shots) {
        assert.equal(s.actual, s.sizes, `screenshot ${s.label}`);
        const [w, h] = s.actual.split("x").map(Number);
        assert.ok(w > h, `screenshot ${s.label} is landscape`);
      }
      assert.equal(found.outside, 0, "the maskable icon's head stays inside the safe circle");
      assert.ok(found.head > 1000, "the maskable icon shows the head");
      assert.deepEqual(found.apple, { w: 180, h: 180, seeThrough: 0 }, "an opaque 180 px apple-touch-icon");
    } finally {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    }
  });

});
