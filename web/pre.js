// Runs before the game starts: keeps the player's folder in IndexedDB and loads it back before
// main() runs, and writes it back on request (after every committed backend write, on leaving).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/persistent');
  FS.mount(IDBFS, {}, '/persistent');
  addRunDependency('bungeo-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      console.error('bungeo: cannot read the saved game from the browser storage: ' + err);
    }
    removeRunDependency('bungeo-storage');
  });
});

// One sync at a time: IndexedDB syncs that overlap can write an older state last. `flag` (a pointer
// into the heap, or 0) gets 1 when the browser committed the files and 2 when it refused, and the
// thread waiting on it is woken.
Module.bungeoSyncChain = Promise.resolve();
Module.bungeoSyncStorage = function (flag) {
  Module.bungeoSyncChain = Module.bungeoSyncChain.then(function () {
    return new Promise(function (resolve) {
      FS.syncfs(false, function (err) {
        if (err) {
          console.error('bungeo: cannot write the saved game to the browser storage: ' + err);
        }
        if (flag) {
          Atomics.store(HEAP32, flag >> 2, err ? 2 : 1);
          Atomics.notify(HEAP32, flag >> 2);
        }
        resolve();
      });
    });
  });
};

// Leaving the page or hiding it: whatever is not written yet goes now.
if (typeof window !== 'undefined') {
  window.addEventListener('pagehide', function () { Module.bungeoSyncStorage(0); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.bungeoSyncStorage(0);
  });
}
