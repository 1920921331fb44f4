// The page around the game's canvas: what a phone needs of it beyond the game itself.
//
// - Fullscreen (and the landscape lock where the browser allows it) on the first touch, and
//   again on the next touch in a level once the system has taken the page out of it.
// - The screen kept awake while a level runs; the game and its sound paused while the page
//   is hidden or the phone is held upright (a prompt asks for it to be turned).
// - The browser's back gesture or key is the game's back key; when it ends the game (on the
//   main menu), the page goes back to where the player came from, as a phone closes an app.
// - The game's files come in pieces (pieces.js lists them, web/pieces.json plans them): the
//   first with the program, the others one after another once the first frame is shown, in
//   the order the game needs them. A room whose pieces have not come waits (the game shows a
//   progress mark); a piece that fails to come is asked for again.
// - The service worker (sw.js) keeps every file, so the game plays offline once loaded.
// - Persistent storage is asked for once a level is completed: the progress is then worth
//   keeping from the browser's clean-ups (refused, it is kept all the same, as before).
// - window.vesk, for tests and for the curious:
//     vesk.started            a promise, resolved when the first frame is on the canvas
//     vesk.firstFrameMs       when that was, in ms from the start of the page's loading
//     vesk.state(extra)       {frame, roomFrame, room, waiting (the room waited for, or null),
//                              "o_char.x", "o_char.y", "o_char.vspd",
//                              "camera.x", "global.levels", "global.levelstars", "global.coins",
//                              layer: [w, h], view: [w, h], regions: [[key, x, y, w, h], ...]}
//                             and the extra items asked for (the simulator's trace items)
//     vesk.back()             presses the back key
//     vesk.missing()          {pictures, sounds}: drawn or played before their files had
//                             come; {device, unheard}: looped sounds playing but not heard
//     vesk.play(room, script) plays a scripted input (the simulator's format) from the first
//                             frame of the next entry into the room; returns "" or the error
//     vesk.offline            a promise, resolved once the service worker is ready
//     vesk.kept               a promise, resolved once the service worker keeps every file
//     vesk.pieces             [{name, bytes, received, arrived}] of the game's files
//     vesk.timings            ms from the start of loading: runtime (program and first piece
//                             ready), firstFrame, pieces (every piece here), kept
//     vesk.entered            {room: ms from the start of loading when first entered}
//     vesk.resolution()       {density: device pixels per CSS pixel drawn, canvas: [w, h], range}
//     vesk.ResolutionControl  how the density is chosen from the frames' gaps (for tests)
//     vesk.persist            what asking for persistent storage gave: null (not asked yet),
//                             true or false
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

  // ---- the canvas's resolution ------------------------------------------------------------
  // SDL sizes the canvas by devicePixelRatio, which the page answers for: at most two device
  // pixels to the CSS pixel (the game's 854 x 480 view gains nothing sharper from a third),
  // fewer when the phone misses frames, down toward one but never so few that the view has
  // fewer than its own 854 x 480 pixels; more again once frames come on time. A change is
  // told to SDL as a resize, and the game draws its text at the size it is then shown.
  const VIEW_W = 854, VIEW_H = 480;
  const density = Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
                  Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  const deviceDensity = () => (density && density.get ? density.get.call(window) : 1) || 1;
  // The range of device pixels per CSS pixel for the page as it is now.
  function densityRange() {
    const top = Math.min(2, deviceDensity());
    const cssPerView = Math.min(innerWidth / VIEW_W, innerHeight / VIEW_H);  // the letterboxed view
    const bottom = Math.min(top, Math.max(1, cssPerView > 0 ? 1 / cssPerView : 1));
    return { bottom, top };
  }

  // Decides the density from the gaps between display frames (pure: tests feed it gaps).
  // Over each second: three or more frames late (a gap of over one and a half frames) and it
  // steps down (a second with a room change or a piece unpacked is not counted); three quiet
  // seconds in a row and it steps up, except back to a density that missed frames lately (it
  // waits ten seconds; a step that fails again waits twice as long before its next try).
  function ResolutionControl(range, start) {
    const STEP = 0.8, WINDOW_MS = 1000, LATE = 1.5, QUIET_WINDOWS = 3;
    let value = Math.min(range.top, Math.max(range.bottom, start ?? range.top));
    let spent = 0, late = 0, quiet = 0, interval = 1000 / 60;
    let failed = Infinity, failedAt = -Infinity, wait = 10000, clock = 0;
    return {
      get value() { return value; },
      // A room change or a piece unpacked stalls a frame or two: not the phone's pace.
      forget() {
        spent = 0;
        late = 0;
      },
      setRange(r) {
        range = r;
        value = Math.min(range.top, Math.max(range.bottom, value));
      },
      // One display frame `gapMs` after the last; returns the density to draw at.
      frame(gapMs) {
        if (!(gapMs > 0) || gapMs > 1000) return value;  // the page was away: start a new second
        clock += gapMs;
        interval = Math.min(interval, gapMs) * 0.02 + interval * 0.98;
        if (gapMs > LATE * Math.max(interval, 1000 / 120)) late += 1;
        spent += gapMs;
        if (spent < WINDOW_MS) return value;
        if (late >= 3 && value > range.bottom + 1e-6) {
          if (Math.abs(value - failed) < 1e-6 && clock - failedAt < 4 * wait) wait *= 2;  // failed again
          failed = value;
          failedAt = clock;
          value = Math.max(range.bottom, value * STEP);
          quiet = 0;
        } else if (late === 0 && ++quiet >= QUIET_WINDOWS && value < range.top - 1e-6) {
          const next = Math.min(range.top, value / STEP);
          if (next < failed * 0.9999 || clock - failedAt > wait) value = next;
          quiet = 0;
        } else if (late > 0) {
          quiet = 0;
        }
        spent = 0;
        late = 0;
        return value;
      },
    };
  }
  const resolution = ResolutionControl(densityRange());
  if (density && density.get) {
    Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => resolution.value });
  }
  let drawnAt = resolution.value;
  function watchFrames() {
    let last = null;
    const tick = (t) => {
      if (last !== null && !putAside()) {
        const d = resolution.frame(t - last);
        if (Math.abs(d - drawnAt) > 1e-6) {
          drawnAt = d;
          dispatchEvent(new Event("resize"));  // SDL sizes the canvas again at the new density
        }
      }
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }
  addEventListener("resize", () => resolution.setRange(densityRange()));

  let started, kept;
  const vesk = (window.vesk = {
    started: new Promise((resolve) => (started = resolve)),
    kept: new Promise((resolve) => (kept = resolve)),
    firstFrameMs: null,
    timings: {},
    entered: {},  // room -> ms from the start of loading when it was first entered
    persist: null,
    resolution: () => ({ density: resolution.value, canvas: [canvas.width, canvas.height], range: densityRange() }),
    ResolutionControl,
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
    missing: () => JSON.parse(Module.ccall("vesk_missing", "string", [], [])),
    play: (room, script) => Module.ccall("vesk_play", "string", ["string", "string"], [room, script]),
    offline: "serviceWorker" in navigator
      ? navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready)
      : Promise.reject(new Error("this browser has no service workers")),
  });
  vesk.offline.catch((e) => console.warn("vesk: no offline play: " + e));

  // ---- the game's files, in pieces ------------------------------------------------------------
  const plan = (window.VESK_PIECES && window.VESK_PIECES.pieces) || [];
  vesk.pieces = plan.map((p) => ({ name: p.name, bytes: p.bytes, received: 0, arrived: false }));
  const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
  async function download(i) {
    const piece = plan[i], seen = vesk.pieces[i];
    for (let attempt = 0; ; ++attempt) {
      try {
        const response = await fetch(piece.url);
        if (!response.ok) throw new Error(`${piece.url}: ${response.status} ${response.statusText}`);
        const bytes = new Uint8Array(piece.bytes);
        const reader = response.body.getReader();
        let at = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          if (at + value.length > bytes.length) throw new Error(`${piece.url} is longer than the build made it`);
          bytes.set(value, at);
          at += value.length;
          seen.received = at;
          if (i === 0) loadingBar.style.width = Math.round((100 * at) / bytes.length) + "%";
        }
        if (at !== bytes.length) throw new Error(`${piece.url} came short (${at} of ${bytes.length} bytes)`);
        return { files: piece.files, bytes };
      } catch (e) {
        // A phone's network comes and goes: the room that needs the piece waits meanwhile.
        seen.received = 0;
        console.warn(`vesk: piece ${piece.name} did not come (${e.message}); asking again`);
        await pause(Math.min(8000, 500 * 2 ** attempt));
      }
    }
  }
  const firstPiece = plan.length ? download(0) : null;
  let runtimeReady = false;
  const arrivals = [];  // pieces written before the program could be told
  function arrived(i, piece) {
    Module.writePiece(piece.files, piece.bytes);
    vesk.pieces[i].arrived = true;
    resolution.forget();
    if (runtimeReady) Module._vesk_piece_arrived(i);
    else arrivals.push(i);
  }
  // The rest, one after another, once the first frame is on the screen (until then the
  // program has the network to itself).
  async function downloadTheRest() {
    for (let i = 1; i < plan.length; ++i) arrived(i, await download(i));
    vesk.timings.pieces = performance.now();
    await vesk.offline;
    const worker = navigator.serviceWorker.controller || (await navigator.serviceWorker.ready).active;
    navigator.serviceWorker.addEventListener("message", function told(event) {
      if (!event.data || event.data.vesk !== "kept") return;
      navigator.serviceWorker.removeEventListener("message", told);
      if (!event.data.ok) {
        console.warn("vesk: the files could not all be kept for offline play: " + event.data.error);
        return;
      }
      vesk.timings.kept = performance.now();
      kept(event.data);
    });
    worker.postMessage({ vesk: "keep" });
  }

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
      watchFrames();
      if (plan.length) downloadTheRest().catch((e) => console.warn("vesk: " + e));
    },
    levelCompleted() {
      // The progress is now worth keeping from the browser's clean-ups. Refused, it stays in
      // IndexedDB all the same; the browser may then clear it only under pressure.
      if (vesk.persist !== null || !(navigator.storage && navigator.storage.persist)) return;
      vesk.persist = false;
      navigator.storage.persist().then((granted) => (vesk.persist = Boolean(granted)), () => {});
    },
    room(name, level) {
      resolution.forget();
      if (!(name in vesk.entered)) vesk.entered[name] = performance.now();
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
    onAbort: (what) => page.failed(String(what)),
    onRuntimeInitialized: () => {
      vesk.timings.runtime = performance.now();
      runtimeReady = true;
      for (const i of arrivals.splice(0)) Module._vesk_piece_arrived(i);
    },
    firstPiece: firstPiece && firstPiece.then((piece) => {
      vesk.pieces[0].arrived = true;
      return piece;
    }),
  };
})();
