// Runs before the game starts: the saves folder lives in the browser's IndexedDB.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  Module.addRunDependency("saves");
  FS.syncfs(true, function (err) {
    if (err) console.warn("saves: cannot read the browser's storage: " + err);
    Module.removeRunDependency("saves");
  });
});

// The game writes a save as a temporary file renamed into place; copying the folder into
// IndexedDB happens in one transaction, after the rename, so storage never holds half a save.
(function () {
  var busy = false, again = false;
  Module.paperSyncSaves = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn("saves: cannot write the browser's storage: " + err);
      if (again) { again = false; Module.paperSyncSaves(); }
    });
  };
  Module.postRun = Module.postRun || [];
  Module.postRun.push(function () { setInterval(Module.paperSyncSaves, 1000); });
  window.addEventListener("pagehide", function () { Module.paperSyncSaves(); });
})();
