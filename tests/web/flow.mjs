// The way through the game's front end, in one place: the browser tests go from the first
// frame to level 1 only through these steps. When the front end changes, change them here.
//
//   splash (rtrevolan)  a tap breaks the bricks still standing, the next one moves on (or
//                       the splash moves on by itself)
//   main menu (rmenu)   the play button (ostart) starts level 1 once it has grown in; the back
//                       key shows an interstitial first (controllermenu.inter becomes 1) and
//                       ends the game the second time
// Buttons are found through the state query's extra items (the simulator's trace items): the
// menu's camera stands at the room's origin, so a button's place in the room is its place
// on the screen-space layer.

export const SPLASH = "rtrevolan";
export const MAIN_MENU = "rmenu";
export const LEVEL_ONE = "rlevel1";

// From the splash (as the page boots) to the main menu.
export async function toMainMenu(game) {
  await game.waitForRoom(SPLASH);
  for (let tries = 0; tries < 6; ++tries) {
    await game.tapCentre();
    try {
      return await game.waitForRoom(MAIN_MENU, 700);
    } catch {
      // the tap broke bricks: tap again
    }
  }
  return game.waitForRoom(MAIN_MENU);
}

// On the main menu, a tap on the play button once it stands at its full size.
export async function tapPlay(game) {
  const menu = await game.waitFor("the play button", (s) => s.room === MAIN_MENU && s.roomFrame > 20);
  const button = await game.state(["ostart.x", "ostart.y", "ostart.die"]);
  if (button["ostart.x"] === null) throw new Error(`no play button on the main menu (${JSON.stringify(menu.room)})`);
  await game.tap(await game.toPage(button["ostart.x"], button["ostart.y"]));
}

// From the main menu into level 1.
export async function startLevelOne(game) {
  await tapPlay(game);
  return game.waitForRoom(LEVEL_ONE);
}

// From the first frame, taps on the splash as fast as a player would until the main menu
// comes (or is waited for): the splash's quickest way through.
export async function hurryThroughSplash(game, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await game.state();
    if (s.room === MAIN_MENU || s.waiting === MAIN_MENU) return s;
    if (Date.now() > end) throw new Error(`the splash did not lead to the main menu (${s.room})`);
    if (s.room === SPLASH) await game.tapCentre();
    await game.page.waitForTimeout(120);
  }
}

// The back key on the main menu, pressed through the browser's back: true once the game has
// done what the main menu's back key does (the interstitial, then the end of the game).
export async function backOnMainMenuWorks(game) {
  await game.page.goBack();
  await game.waitFor("the interstitial on the back key", (s) => s["controllermenu.inter"] === 1, 3000,
                     ["controllermenu.inter"]);
  await game.page.goBack();
  await game.page.waitForFunction(() => window.vesk.ended, null, { timeout: 5000 });
  return true;
}
