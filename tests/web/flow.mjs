// The way through the game's front end, in one place: the browser tests go from the first
// frame to level 1 only through these steps. When the front end changes, change them here.
//
// Today the splash and the main menu are stand-in screens: a tap anywhere moves on
// (rtrevolan -> rmenu -> rlevel1), and the back key on the main menu ends the game. With the
// real main menu, startLevelOne taps its play button: find where it stands with the state
// query's extra items (game.state(["KIND.x", "KIND.y"]), layer coordinates) and tap
// game.toPage(x, y) there.

export const SPLASH = "rtrevolan";
export const MAIN_MENU = "rmenu";
export const LEVEL_ONE = "rlevel1";

// From the splash (as the page boots) to the main menu.
export async function toMainMenu(game) {
  await game.waitForRoom(SPLASH);
  await game.tapCentre(); // a tap skips the splash
  await game.waitForRoom(MAIN_MENU);
}

// From the main menu into level 1: its play button.
export async function startLevelOne(game) {
  await game.tapCentre(); // the stand-in menu starts level 1 on a tap anywhere
  return game.waitForRoom(LEVEL_ONE);
}

// What the back key does on the main menu, once the page has seen it: true when it did it.
// The stand-in menu ends the game (the page then offers to start again).
export async function backOnMainMenuWorked(game) {
  await game.page.waitForFunction(() => window.vesk.ended, null, { timeout: 5000 });
  return true;
}
