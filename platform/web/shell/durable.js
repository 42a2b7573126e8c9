// What the app keeps in the browser beyond localStorage: one IndexedDB database with the take
// journal's records, the media cache's blobs and the stores' long texts (too long for
// localStorage), read before the app starts and written as it runs.
(function () {
  "use strict";
  var NAME = "jokeradio", TAKE = "take", MEDIA = "media", STORES = "stores";
  var WARM_BYTES = 8 << 20;  // the most recently kept sound files handed to the app at start
  var FLUSH_MS = 500;        // take records wait at most this long for their transaction
  var d = window.jrDurable = { db: null, take: null, media: {}, stores: {}, takeKey: 0, takeBroken: false };
  var pending = [], flushTimer = 0;

  function note(what, e) {
    console.warn("jokeradio: " + what + ": " + ((e && (e.name || e.message)) || e || "unknown") +
                 " (kept in memory only)");
  }

  function open() {
    return new Promise(function (ok) {
      var req;
      try {
        req = indexedDB.open(NAME, 2);
      } catch (e) {
        note("no durable storage", e);
        return ok(null);
      }
      req.onupgradeneeded = function () {
        var db = req.result, have = db.objectStoreNames;
        if (!have.contains(TAKE)) db.createObjectStore(TAKE);
        if (!have.contains(MEDIA)) db.createObjectStore(MEDIA).createIndex("stamp", "stamp");
        if (!have.contains(STORES)) db.createObjectStore(STORES);
      };
      req.onsuccess = function () { ok(req.result); };
      req.onerror = function () { note("no durable storage", req.error); ok(null); };
      req.onblocked = function () { note("durable storage blocked by another tab", null); ok(null); };
    });
  }

  function request(r) {
    return new Promise(function (ok, bad) {
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function () { bad(r.error); };
    });
  }

  // The kept take: its records (each whole, in key order) joined into the journal's bytes.
  function readTake(db) {
    var s = db.transaction(TAKE, "readonly").objectStore(TAKE);
    return Promise.all([request(s.getAll()), request(s.getAllKeys())]).then(function (r) {
      var size = 0, at = 0;
      r[0].forEach(function (v) { size += v.length; });
      if (r[1].length) d.takeKey = r[1][r[1].length - 1] + 1;
      if (!size) return;
      var all = new Uint8Array(size);
      r[0].forEach(function (v) { all.set(v, at); at += v.length; });
      d.take = all;
    });
  }

  // The cache's index and the most recently kept blobs up to WARM_BYTES.
  function readMedia(db) {
    return new Promise(function (ok, bad) {
      var tx = db.transaction(MEDIA, "readonly"), s = tx.objectStore(MEDIA), got = 0;
      s.get("index").onsuccess = function (ev) {
        if (ev.target.result) d.media.index = ev.target.result.bytes;
      };
      s.index("stamp").openCursor(null, "prev").onsuccess = function (ev) {
        var c = ev.target.result;
        if (!c || got >= WARM_BYTES) return;
        if (c.primaryKey !== "index" && got + c.value.bytes.length <= WARM_BYTES) {
          d.media[c.primaryKey] = c.value.bytes;
          got += c.value.bytes.length;
        }
        c.continue();
      };
      tx.oncomplete = function () { ok(); };
      tx.onerror = function () { bad(tx.error); };
    });
  }

  // The stores' long texts, each under its store, key and stamp (store_backend.cpp), all of them:
  // they are few (a kept joke list per edition), and the stores are read synchronously.
  function readStores(db) {
    var s = db.transaction(STORES, "readonly").objectStore(STORES);
    return Promise.all([request(s.getAll()), request(s.getAllKeys())]).then(function (r) {
      r[1].forEach(function (k, i) { d.stores[k] = r[0][i]; });
    });
  }

  function write(store, work, onFail, strict) {
    if (!d.db) return;
    try {
      var tx = d.db.transaction(store, "readwrite", strict ? { durability: "strict" } : undefined);
      work(tx.objectStore(store));
      tx.onabort = tx.onerror = function () { onFail(tx.error); };
    } catch (e) {
      onFail(e);
    }
  }

  function takeFailed(e) {
    if (d.takeBroken) return;
    d.takeBroken = true;  // no later record after a lost one: the take stays in memory
    note("the take cannot be kept", e);
  }

  function flushTake() {
    clearTimeout(flushTimer);
    flushTimer = 0;
    if (!pending.length) return;
    var batch = pending;
    pending = [];
    write(TAKE, function (s) { batch.forEach(function (r) { s.put(r[1], r[0]); }); }, takeFailed, true);
  }

  // A new take: the old records go, then the journal's header is the first record.
  d.takeBegin = function (header) {
    clearTimeout(flushTimer);
    flushTimer = 0;
    pending = [];
    d.takeBroken = false;
    d.takeKey = 0;
    write(TAKE, function (s) { s.clear(); }, takeFailed, true);
    d.takeAppend(header, true);
  };
  // One record, committed with the others of the next half second (now: at once).
  d.takeAppend = function (bytes, now) {
    if (!d.db || d.takeBroken) return;
    pending.push([d.takeKey++, bytes]);
    if (now) flushTake();
    else if (!flushTimer) flushTimer = setTimeout(flushTake, FLUSH_MS);
  };
  d.takeClear = function () {
    clearTimeout(flushTimer);
    flushTimer = 0;
    pending = [];
    d.takeKey = 0;
    write(TAKE, function (s) { s.clear(); }, function (e) { note("the kept take cannot be cleared", e); }, true);
  };
  d.mediaPut = function (name, bytes) {
    write(MEDIA, function (s) { s.put({ bytes: bytes, stamp: Date.now() }, name); },
          function (e) { note("a sound file cannot be kept", e); });
  };
  d.mediaRemove = function (name) {
    write(MEDIA, function (s) { s.delete(name); }, function () {});
  };
  // A store's long text: the page keeps the latest beside its write (reads of this session take
  // it from here); false without durable storage (the store then keeps the text in its entry).
  d.storeGet = function (key) { return d.stores[key]; };
  d.storePut = function (key, text) {
    if (!d.db) return false;
    d.stores[key] = text;
    write(STORES, function (s) { s.put(text, key); },
          function (e) { note("a store's long value cannot be kept", e); }, true);
    return true;
  };
  d.storeRemove = function (key) {
    delete d.stores[key];
    write(STORES, function (s) { s.delete(key); }, function () {});
  };
  // The page going away commits what is waiting.
  window.addEventListener("pagehide", flushTake);
  document.addEventListener("visibilitychange", function () { if (document.hidden) flushTake(); });

  var read = open().then(function (db) {
    d.db = db;
    if (!db) return;
    return Promise.all([readTake(db), readMedia(db), readStores(db)]).catch(function (e) {
      note("cannot read what was kept", e);
    });
  });
  // A storage that never answers does not hold the app back.
  d.ready = Promise.race([read, new Promise(function (ok) { setTimeout(ok, 4000); })]);
})();
