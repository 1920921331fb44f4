// Runs inside the program's JavaScript before the game starts (emscripten's --pre-js).
//
// The progress folder /data lives in the browser's persistent storage: emscripten's IndexedDB
// file system, read into memory before main() runs and written back by flushStorage() after
// each save of the progress file (runtime/web/src/browser.cpp calls it). Flushes run one at a
// time; one asked for while another runs follows it, so the last save always reaches the disk.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("vesk-progress");
  FS.syncfs(true, function (err) {
    if (err) console.warn("vesk: the saved progress could not be read from the browser's storage: " + err);
    removeRunDependency("vesk-progress");
  });
});

Module.flushStorage = (function () {
  var running = false, again = false;
  function run() {
    running = true;
    again = false;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn("vesk: the progress could not be written to the browser's storage: " + err);
      if (again) run();
      else if (Module.page && Module.page.flushed) Module.page.flushed(!err);
    });
  }
  return function () {
    if (running) again = true;
    else run();
  };
})();
