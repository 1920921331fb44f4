// The page around the game's canvas: what a phone needs of it beyond the game itself.
//
// - Fullscreen (and the landscape lock where the browser allows it) on the first touch, and
//   again on the next touch in a level once the system has taken the page out of it.
// - The screen kept awake while a level runs; the game and its sound paused while the page
//   is hidden or the phone is held upright (a prompt asks for it to be turned).
// - The browser's back gesture or key is the game's back key; when it ends the game (on the
//   main menu), the page goes back to where the player came from, as a phone closes an app.
// - The service worker (sw.js) keeps every file, so the game plays offline once loaded.
// - window.vesk, for tests and for the curious:
//     vesk.started            a promise, resolved when the first frame is on the canvas
//     vesk.firstFrameMs       when that was, in ms from the start of the page's loading
//     vesk.state(extra)       {frame, roomFrame, room, "o_char.x", "o_char.y", "o_char.vspd",
//                              "camera.x", "global.levels", "global.levelstars", "global.coins",
//                              layer: [w, h], view: [w, h], regions: [[key, x, y, w, h], ...]}
//                             and the extra items asked for (the simulator's trace items)
//     vesk.back()             presses the back key
//     vesk.play(room, script) plays a scripted input (the simulator's format) from the first
//                             frame of the next entry into the room; returns "" or the error
//     vesk.offline            a promise, resolved once the service worker keeps every file
//     vesk.flushes            progress writes that reached the browser's storage
//     vesk.ended              true once the game has ended (the back key on the main menu)
//     vesk.awake              true while the page holds the screen awake (in a level)
"use strict";

var Module = (function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const loadingBar = loading.querySelector(".bar div");
  const loadingText = document.getElementById("loading-text");
  const ended = document.getElementById("ended");
  const touchDevice = matchMedia("(pointer: coarse)").matches;
  const upright = matchMedia("(orientation: portrait) and (pointer: coarse)");

  // The canvas is drawn at most at two device pixels to the CSS pixel (SDL sizes it by
  // devicePixelRatio): the game's 854 x 480 view gains nothing sharper from a third, and a
  // phone's graphics would fill half again as many pixels for it every frame.
  const density = Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
                  Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  if (density && density.get) {
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true,
      get: () => Math.min(2, density.get.call(window) || 1),
    });
  }

  let started;
  const vesk = (window.vesk = {
    started: new Promise((resolve) => (started = resolve)),
    firstFrameMs: null,
    timings: {},  // ms from the start of loading: "runtime" (program and files ready), "firstFrame"
    room: null,
    level: false,
    flushes: 0,
    ended: false,
    awake: false,
    errors: [],
    state: (extra = []) => {
      const text = Module.ccall("vesk_state", "string", ["string"], [extra.join(",")]);
      if (text[0] !== "{" && text !== "null") throw new Error(text);
      return JSON.parse(text);
    },
    back: () => Module._vesk_back(),
    play: (room, script) => Module.ccall("vesk_play", "string", ["string", "string"], [room, script]),
    offline: "serviceWorker" in navigator
      ? navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready)
      : Promise.reject(new Error("this browser has no service workers")),
  });
  vesk.offline.catch((e) => console.warn("vesk: no offline play: " + e));
  // The progress file is worth keeping: ask the browser not to evict it under pressure.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});

  const audio = () => (Module.SDL2 && Module.SDL2.audioContext) || null;

  // ---- playing or put aside ---------------------------------------------------------------
  // The game runs while the page is visible and the phone is held sideways.
  let wakeLock = null;
  function putAside() {
    return document.visibilityState === "hidden" || upright.matches;
  }
  function update() {
    const aside = putAside();
    if (Module._vesk_suspend) Module._vesk_suspend(aside ? 1 : 0);
    const ctx = audio();
    if (ctx) (aside ? ctx.suspend() : ctx.resume()).catch(() => {});
    keepAwake(vesk.level && !aside);
  }
  function keepAwake(on) {
    if (!("wakeLock" in navigator)) return;
    if (on && !wakeLock) {
      const asked = (wakeLock = navigator.wakeLock.request("screen").catch(() => null));
      asked.then((lock) => {
        if (wakeLock !== asked) {
          if (lock) lock.release().catch(() => {});  // no longer wanted by the time it came
          return;
        }
        vesk.awake = Boolean(lock);
        if (!lock) wakeLock = null;
        else lock.addEventListener("release", () => {
          if (wakeLock === asked) wakeLock = null;
          vesk.awake = false;
        });
      });
    } else if (!on && wakeLock) {
      const held = wakeLock;
      wakeLock = null;
      vesk.awake = false;
      held.then((lock) => lock && lock.release()).catch(() => {});
    }
  }
  document.addEventListener("visibilitychange", update);
  upright.addEventListener("change", update);

  // ---- the player's touches ---------------------------------------------------------------
  // A browser lets a page go fullscreen, make sound and keep a back-key entry in its history
  // only from a gesture of the player's: the first touch (or click or key) does all three.
  // The system takes the page out of fullscreen by itself (the back gesture, the notification
  // shade, another app): the next touch in a level asks for it again.
  let firstGesture = true;
  // The entry the back gesture takes; after a reload the page stands on it already.
  const onOwnEntry = () => Boolean(history.state && history.state.vesk === "game");
  function askFullscreen() {
    const standalone = matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
    if (!touchDevice || standalone || !document.fullscreenEnabled || document.fullscreenElement) return;
    document.documentElement.requestFullscreen({ navigationUI: "hide" })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
      .catch(() => {});
  }
  function gesture(event) {
    const ctx = audio();
    if (ctx && !putAside()) ctx.resume().catch(() => {});
    if (event.type === "touchend" && (firstGesture || vesk.level) && !gameOver) askFullscreen();
    if (!firstGesture) return;
    firstGesture = false;
    if (!onOwnEntry()) history.pushState({ vesk: "game" }, "");
  }
  for (const type of ["touchend", "mouseup", "keydown"]) addEventListener(type, gesture, true);

  // ---- the back key -----------------------------------------------------------------------
  // The entry pushed at the first touch is taken by each back gesture and put back at once.
  // When the game ends, the page leaves both its entries, so no back gesture is wasted on
  // them; with no page before it, it stays on its own first entry with the end cover.
  let gameOver = false;
  addEventListener("popstate", () => {
    if (gameOver) return;
    if (Module._vesk_back) Module._vesk_back();
    history.pushState({ vesk: "game" }, "");
  });

  // ---- no scrolling, zooming or menus on the game -------------------------------------------
  for (const type of ["contextmenu", "selectstart", "dragstart", "gesturestart"])
    document.addEventListener(type, (e) => e.preventDefault());
  document.addEventListener("touchmove", (e) => e.preventDefault(), { passive: false });
  document.addEventListener("dblclick", (e) => e.preventDefault());

  // ---- what the game tells the page ---------------------------------------------------------
  const page = {
    firstFrame() {
      vesk.firstFrameMs = vesk.timings.firstFrame = performance.now();
      loading.classList.remove("shown");
      update();
      started(vesk.firstFrameMs);
    },
    room(name, level) {
      vesk.room = name;
      vesk.level = level;
      update();
    },
    flushed(ok) {
      if (ok) vesk.flushes += 1;
    },
    ended() {
      // The back key on the main menu ends the game: a phone closes it. A page cannot close
      // itself, so it offers to start again.
      gameOver = vesk.ended = true;
      keepAwake(false);
      ended.classList.add("shown");
      ended.addEventListener("click", () => location.reload(), { once: true });
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      window.close();
      if (onOwnEntry()) history.go(history.length > 2 ? -2 : -1);
    },
    failed(message) {
      vesk.errors.push(message);
      loadingText.textContent = "The game could not start: " + message;
      loading.classList.add("shown");
    },
  };

  return {
    canvas,
    page,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (/^vesk: /.test(text)) vesk.errors.push(text);
    },
    setStatus: (text) => {
      // "Downloading data... (got/total)" while the packed files arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) loadingBar.style.width = Math.round((100 * Number(m[1])) / Number(m[2])) + "%";
    },
    onAbort: (what) => page.failed(String(what)),
    onRuntimeInitialized: () => (vesk.timings.runtime = performance.now()),
  };
})();
