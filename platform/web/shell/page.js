// Starts the web app: reads the page's address (?script=NAME, ?app=KZ|MULTI, ?link=...), fetches
// the named script, registers the service worker, shows notices, then loads jokeradio.js.
(function () {
  "use strict";
  var params = new URLSearchParams(window.location.search);
  // The stage's canvas sized and given its 2D context while the code downloads: the first use of
  // a canvas allocates its pixels, which on a slow phone would lengthen the first frame's task
  // (the renderer takes the same context with the same options; its first frame paints over).
  (function warmStage() {
    var el = document.getElementById("stage");
    if (!el || !el.getContext) return;
    var dpr = window.devicePixelRatio || 1;
    el.width = Math.max(1, Math.round(el.clientWidth * dpr));
    el.height = Math.max(1, Math.round(el.clientHeight * dpr));
    var ctx = el.getContext("2d", { alpha: false });
    if (ctx) { ctx.fillStyle = "#000"; ctx.fillRect(0, 0, el.width, el.height); }
  })();

  var notice = document.getElementById("notice");
  var noticeTimer = 0;
  var script = window.jrScript = { log: [], failures: 0, done: false };

  function show(text, ms) {
    notice.textContent = text;
    notice.style.display = "block";
    clearTimeout(noticeTimer);
    if (ms) noticeTimer = setTimeout(function () { notice.style.display = "none"; }, ms);
  }

  var offlineText = {
    en: "You are offline: the jokes come back when the network does.",
    ro: "Ești offline: glumele revin când revine rețeaua.",
    fr: "Vous êtes hors ligne : les blagues reviendront avec le réseau.",
    it: "Sei offline: le barzellette tornano quando torna la rete.",
    pt: "Está sem rede: as piadas voltam quando a rede voltar.",
    es: "Estás sin conexión: los chistes vuelven cuando vuelva la red."
  };
  // Only when the app itself could not be loaded: once it runs, its own message line says it is
  // offline, in the edition's language (one message, not two).
  function offline() {
    var lang = (navigator.language || "en").slice(0, 2).toLowerCase();
    show(offlineText[lang] || offlineText.en, 0);
  }

  var micText = {
    refused: {
      en: "The microphone was refused, so nothing can be recorded. Allow it in the browser's site settings and press record again.",
      ro: "Microfonul a fost refuzat, așa că nu se poate înregistra. Permite-l în setările site-ului din browser și apasă din nou pe înregistrare.",
      fr: "Le micro a été refusé : rien ne peut être enregistré. Autorisez-le dans les réglages du site et appuyez de nouveau sur enregistrer.",
      it: "Il microfono è stato negato, quindi non si può registrare. Consentilo nelle impostazioni del sito e premi di nuovo registra.",
      pt: "O microfone foi recusado, por isso nada pode ser gravado. Permita-o nas definições do site e carregue de novo em gravar.",
      es: "Se ha denegado el micrófono, así que no se puede grabar. Permítelo en los ajustes del sitio y pulsa grabar otra vez."
    },
    insecure: {
      en: "Recording needs a secure page: open the app over https.",
      ro: "Înregistrarea are nevoie de o pagină securizată: deschide aplicația prin https.",
      fr: "L'enregistrement demande une page sécurisée : ouvrez l'application en https.",
      it: "La registrazione richiede una pagina sicura: apri l'app tramite https.",
      pt: "A gravação precisa de uma página segura: abra a aplicação por https.",
      es: "Grabar necesita una página segura: abre la aplicación por https."
    }
  };
  function pageText(table) {
    var lang = (navigator.language || "en").slice(0, 2).toLowerCase();
    return table[lang] || table.en;
  }

  var Module = window.Module = {
    jrExplainMic: function (insecure) { show(pageText(insecure ? micText.insecure : micText.refused), 8000); },
    jrOptions: {
      script: params.get("script") || "",
      app: params.get("app") || "",
      link: params.get("link") || ""
    },
    jrNotice: function (text) { show(text, 8000); },
    print: function (line) { console.log(line); },
    printErr: function (line) {
      if (line.indexOf("script line") === 0) script.log.push(line);
      console.warn(line);
    },
    jrOnFirstFrame: function () {
      var l = document.getElementById("loading");
      if (l) l.remove();
      registerWorker();
    },
    onAbort: function (what) {
      script.log.push("script line 0: the app stopped: " + what);
      script.failures += 1;
      script.done = true;
    }
  };

  // The sound's context (the app's audio output takes it), made once. A page's first context
  // costs a slow phone a long task (some 70 ms at a quarter of this machine's speed): made while
  // the code downloads, it is not part of the app's start. "playback": the browser's larger
  // output buffer (some 23 ms instead of 10 here) wakes its audio threads and the worklet less
  // often; nothing here needs a shorter way to the ear (the blocks queued ahead are longer).
  var audioContext = null;
  Module.jrAudioContext = function () {
    var C = window.AudioContext || window.webkitAudioContext;
    if (audioContext || !C) return audioContext;
    try {
      audioContext = new C({ sampleRate: 44100, latencyHint: "playback" });
    } catch (e) {
      audioContext = new C();
    }
    return audioContext;
  };

  // Registered once the app is on the screen: installing fetches the whole shell, which on a
  // first start would share the link with what the first frame waits for.
  var workerAsked = false;
  function registerWorker() {
    if (workerAsked || !("serviceWorker" in navigator) || !window.isSecureContext || params.get("nosw")) return;
    workerAsked = true;
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("jokeradio: no service worker: " + e);
    });
  }
  // A start that fails still gets the worker, so the next one can open without the network.
  window.addEventListener("load", function () { setTimeout(registerWorker, 3000); });

  // The code starts once what IndexedDB keeps (durable.js) has been read.
  function load() {
    (window.jrDurable ? window.jrDurable.ready : Promise.resolve()).then(loadCode);
  }

  function loadCode() {
    var s = document.createElement("script");
    s.src = "jokeradio.js";
    s.onerror = offline;
    document.body.appendChild(s);
    setTimeout(Module.jrAudioContext, 0);  // while the code downloads
  }

  var name = Module.jrOptions.script;
  if (!name) return load();
  if (!/^[A-Za-z0-9_-]+$/.test(name)) {
    script.log.push("script line 0: no script named " + name);
    script.failures = 1;
    script.done = true;
    return load();
  }
  fetch("scripts/" + name + ".script", { cache: "no-store" })
    .then(function (r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.text();
    })
    .then(function (text) { Module.jrOptions.scriptText = text; load(); })
    .catch(function (e) {
      script.log.push("script line 0: cannot fetch the script " + name + ": " + e);
      script.failures = 1;
      script.done = true;
    });
})();
