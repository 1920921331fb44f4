// Runs inside the program's JavaScript before the game starts (emscripten's --pre-js).
//
// The progress folder /data lives in the browser's persistent storage: emscripten's IndexedDB
// file system, read into memory before main() runs, and written back by flushStorage() after
// each save of the progress file (runtime/web/src/browser.cpp calls it). Flushes run one at a
// time; one asked for while another runs follows it, so the last save always reaches the disk.
//
// The game's files come in pieces (web/pieces.json; the page downloads them, web/page.js):
// the first one is in the file system before main() runs, each later one is written when it
// has come and the game is told (vesk_piece_arrived).
//
// Two pages of the game may be open at once. A flush therefore reads each stored file again
// inside its own transaction: when another page stored it since this page last read or wrote
// it, the stored file is put in place and the game merges its writes not yet stored into it
// again (vesk_storage_merge) before it goes back, all in that one transaction.
var veskStored = {}; // path -> the time stamp of the stored file this page last read or wrote

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("vesk-progress");
  FS.syncfs(true, function (err) {
    if (err) console.warn("vesk: the saved progress could not be read from the browser's storage: " + err);
    // A file read from IndexedDB carries the stored time stamp as its own.
    veskFiles().forEach(function (path) { veskStored[path] = FS.stat(path).mtime.getTime(); });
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

// The progress files in the folder (the lock file holds nothing to keep).
function veskFiles() {
  return FS.readdir("/data")
    .filter(function (name) { return name !== "." && name !== ".." && !/\.lock$|\.tmp/.test(name); })
    .map(function (name) { return "/data/" + name; })
    .filter(function (path) { return FS.isFile(FS.stat(path).mode); });
}

Module.flushStorage = (function () {
  var running = false, again = false;
  function finish(err) {
    running = false;
    if (err) console.warn("vesk: the progress could not be written to the browser's storage: " + err);
    if (again) run();
    else if (Module.page && Module.page.flushed) Module.page.flushed(!err);
  }
  function run() {
    running = true;
    again = false;
    var mark = Module._vesk_storage_mark();
    IDBFS.getDB("/data", function (err, db) {
      if (err) return finish(err);
      var tx, written = {}, failed = null;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
      } catch (e) {
        return finish(e);
      }
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      veskFiles().forEach(function (path) {
        var get = store.get(path);
        get.onsuccess = function () {
          var there = get.result;
          if (there && there.contents && (veskStored[path] === undefined || there.timestamp.getTime() !== veskStored[path])) {
            // Another page stored the file since: merge into what it stored.
            FS.writeFile(path, there.contents);
            if (!Module.ccall("vesk_storage_merge", "number", ["string"], [path.slice("/data/".length)])) {
              failed = "the stored " + path + " and this page's progress could not be merged";
              tx.abort();
              return;
            }
          }
          var when = new Date();
          store.put({ timestamp: when, mode: FS.stat(path).mode, contents: FS.readFile(path) }, path);
          written[path] = when.getTime();
        };
      });
      tx.oncomplete = function () {
        for (var path in written) veskStored[path] = written[path];
        Module._vesk_storage_stored(mark);
        finish(null);
      };
      tx.onabort = function () { finish(failed || tx.error || "the transaction was aborted"); };
    });
  }
  return function () {
    if (running) again = true;
    else run();
  };
})();
