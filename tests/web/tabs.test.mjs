// Two tabs of the game over one IndexedDB: each tab's store read the progress when it
// loaded, and each merges into what is stored at the moment it saves. Tab A plays level 1 to
// its flag (an unlock and two stars) while tab B, open since before, switches the music off
// on its main menu afterwards; a third tab then finds both.
//
//   npm test                       (in tests/web, after scripts/build-web.sh)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { serve } from "../../web/serve.mjs";
import { Game, chromiumArgs, findChromium, storedProgress } from "./game.mjs";
import { MAIN_MENU, startLevelOne, toMainMenu } from "./flow.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.VESK_WEB_BUILD || join(here, "../../build-web"));
const levelOneScript = readFileSync(join(here, "../fixtures/game/level1_playthrough.txt"), "utf8");

const flushes = (game) => game.page.evaluate(() => window.vesk.flushes);
const flushedAfter = (game, n) => game.page.waitForFunction((k) => window.vesk.flushes > k, n, { timeout: 5000 });

describe("two tabs of the game", () => {
  let server, browser, context;

  before(async () => {
    server = await serve(buildDir, 0);
    browser = await chromium.launch({ executablePath: findChromium(), args: chromiumArgs() });
    context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test("keep each other's progress: an unlock in one and the music switch in the other", async () => {
    const a = await Game.open(context), b = await Game.open(context);
    await a.boot(server.url);
    await b.boot(server.url);
    for (const tab of [a, b]) {
      const s = await tab.state(["global.music"]);
      assert.equal(s["global.levels"][1], 0, "a fresh browser: level 2 locked");
      assert.equal(s["global.music"], 1, "a fresh browser: the music on");
    }

    // Tab A plays level 1 to its flag and on into level 2: the completion is saved. (A tab
    // behind another runs few frames, as a browser's hidden tab does.)
    await a.page.bringToFront();
    await toMainMenu(a);
    const aFlushes = await flushes(a);
    assert.equal(await a.page.evaluate((script) => window.vesk.play("rlevel1", script), levelOneScript), "");
    await startLevelOne(a);
    const done = await a.waitForRoom("rlevel2", 150000);
    assert.equal(done["global.levels"][1], 1, "level 2 unlocked in tab A");
    await flushedAfter(a, aFlushes);
    assert.match((await storedProgress(a.page)) ?? "", /levels\[1\]=1/);

    // Tab B, which read the progress before A's completion, switches the music off.
    await b.page.bringToFront();
    if ((await b.state()).room !== MAIN_MENU) await toMainMenu(b);  // the splash may have moved on by itself
    await b.waitFor("the music button", (s) => s.room === MAIN_MENU && s.roomFrame > 20);
    const button = await b.state(["omusic.x", "omusic.y"]);
    const bFlushes = await flushes(b);
    await b.tap(await b.toPage(button["omusic.x"], button["omusic.y"]));
    await b.waitFor("the music off", (s) => s["global.music"] === 0, 3000, ["global.music"]);
    await flushedAfter(b, bFlushes);

    const stored = (await storedProgress(b.page)) ?? "";
    assert.match(stored, /levels\[1\]=1/, "tab B's save kept tab A's unlock");
    assert.match(stored, /music=0/, "and has its own music switch");

    // A third tab boots with both.
    const c = await Game.open(context);
    await c.boot(server.url);
    const s = await c.state(["global.music"]);
    assert.equal(s["global.levels"][1], 1, "the unlock saved in tab A");
    assert.deepEqual(s["global.levelstars"].slice(0, 3), [1, 0, 1], "the stars saved in tab A");
    assert.equal(s["global.music"], 0, "the music switch saved in tab B");
    for (const tab of [a, b, c]) await tab.page.close();
  });
});
