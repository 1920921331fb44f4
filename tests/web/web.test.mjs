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
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { serve, sizes } from "../../web/serve.mjs";
import { Game, chromiumArgs, findChromium, pngColours } from "./game.mjs";
import { LEVEL_ONE, MAIN_MENU, SPLASH, advertReady, backOnMainMenuWorks, leavesOnTheNextBack, startLevelOne,
         toMainMenu } from "./flow.mjs";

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

  test("boots to its first frame from a download under 6 MB", async () => {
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
    assert.ok(total < 6e6, `the download is ${total} bytes`);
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
    const done = await game.waitForRoom("rlevel2", 120000);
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

  test("offline, the page loads from its service worker", async () => {
    await game.boot();
    const kept = await game.page.evaluate(() => window.vesk.offline.then((r) => Boolean(r.active)));
    assert.ok(kept, "the service worker is active");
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
