// The way through the game's front end, in one place: the browser tests go from the first
// frame to level 1 only through these steps. When the front end changes, change them here.
//
//   splash (rtrevolan)  a tap breaks the bricks still standing, the next one moves on (or
//                       the splash moves on by itself)
//   main menu (rmenu)   the play button (ostart) starts level 1 once it has grown in; the back
//                       key shows an interstitial first (ads.status "Showing"), which the next
//                       back key (or its close button) takes away; the back key after that
//                       ends the game, and the page goes back to where the player came from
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

// From the main menu into level 1: its play button, once it stands at its full size.
export async function startLevelOne(game) {
  const menu = await game.waitFor("the play button", (s) => s.room === MAIN_MENU && s.roomFrame > 20);
  const button = await game.state(["ostart.x", "ostart.y", "ostart.die"]);
  if (button["ostart.x"] === null) throw new Error(`no play button on the main menu (${JSON.stringify(menu.room)})`);
  await game.tap(await game.toPage(button["ostart.x"], button["ostart.y"]));
  return game.waitForRoom(LEVEL_ONE);
}

const ADS = ["ads.status"];

// On the main menu: waits until its advert has loaded.
export function advertReady(game) {
  return game.waitFor("the main menu's advert to load", (s) => s["ads.status"] === "Ready", 15000, ADS);
}

// The back key on the main menu, pressed through the browser's back, as many times as the
// game's rules take: the interstitial, the advert taken away, the end of the game. True once
// the page has gone back to the page before the game's.
export async function backOnMainMenuWorks(game) {
  await advertReady(game);
  await game.page.goBack();
  await game.waitFor("the interstitial on the back key", (s) => s["ads.status"] === "Showing", 3000, ADS);
  await game.page.goBack();
  const closed = await game.waitFor("the back key to close it", (s) => s["ads.status"] !== "Showing", 3000, ADS);
  if (closed.room !== MAIN_MENU) throw new Error(`the back key that closed the advert left ${MAIN_MENU}`);
  return leavesOnTheNextBack(game);
}

// The next back ends the game, and the page leaves for the one before it.
export async function leavesOnTheNextBack(game) {
  const gamePage = game.page.url();
  await game.page.goBack();
  await game.page.waitForURL((u) => u.href !== gamePage, { timeout: 5000 });
  return true;
}
