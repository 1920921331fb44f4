// Runs inside the program's JavaScript before the game starts (emscripten's --pre-js).
//
// The progress folder /data lives in the browser's persistent storage: emscripten's IndexedDB
// file system, read into memory before main() runs and written back by flushStorage() after
// each save of the progress file (runtime/web/src/browser.cpp calls it). Flushes run one at a
// time; one asked for while another runs follows it, so the last save always reaches the disk.
//
// The game's files come in pieces (web/pieces.json; the page downloads them, web/page.js):
// the first one is in the file system before main() runs, each later one is written when it
// has come and the game is told (vesk_piece_arrived).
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

// Writes a piece's files ([path, offset, size] into its bytes) where the program reads them.
Module.writePiece = function (files, bytes) {
  for (var i = 0; i < files.length; ++i) {
    var path = files[i][0], at = files[i][1], size = files[i][2];
    FS.mkdirTree(path.slice(0, path.lastIndexOf("/")) || "/");
    FS.writeFile(path, bytes.subarray(at, at + size));
  }
};

if (Module.firstPiece) {
  Module.preRun.push(function () {
    addRunDependency("vesk-first-piece");
    Module.firstPiece.then(function (piece) {
      Module.writePiece(piece.files, piece.bytes);
      removeRunDependency("vesk-first-piece");
    }, function (err) {
      abort("the game's files could not be downloaded: " + err);
    });
  });
}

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
