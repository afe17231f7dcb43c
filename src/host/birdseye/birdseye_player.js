// Birdseye player: draws the server's MPEG-1 stream on the canvas, reconnects with a growing
// delay, restarts a stream whose frames stop, and rests while the page is hidden.
// `url` and `cookieHeader` are defined just before this script.
(function () {
  var LIBRARY_MISSING = "The JSMpeg player library is missing from this build: run scripts/setup, then build again.";
  var canvas = document.getElementById("video");
  var spinner = document.getElementById("spinner");
  var msg = document.getElementById("msg");

  var player = null;
  var loadTimer = null;
  var reconnectTimer = null;
  var watchdogTimer = null;
  var destroyed = false;
  var sourceEstablished = false;
  var lastFrameAt = 0;
  var attempt = 0;
  var quietUntil = Date.now() + 4500;

  // What tests read back through the page title.
  var probe = { url: url, cookieHeader: cookieHeader, delays: [], reasons: [], frames: 0, message: "" };
  function report() {
    probe.message = msg.style.display === "block" ? msg.textContent : "";
    document.title = JSON.stringify(probe);
  }

  function show(text, force) {
    if (!force && Date.now() < quietUntil) return;
    msg.textContent = text;
    msg.style.display = "block";
    report();
  }
  function hideMsg() {
    msg.style.display = "none";
    msg.textContent = "";
  }
  function showSpinner() { spinner.style.display = "block"; }
  function hideSpinner() { spinner.style.display = "none"; }
  function keepQuiet(ms) {
    quietUntil = Math.max(quietUntil, Date.now() + ms);
    hideMsg();
  }
  function installCookies() {
    if (!cookieHeader) return;
    cookieHeader.split(";").forEach(function (piece) {
      var p = piece.trim();
      if (p && p.indexOf("=") > 0) {
        try { document.cookie = p + "; path=/; SameSite=Lax"; } catch (e) {}
      }
    });
  }
  function destroyPlayer() {
    if (loadTimer) { clearTimeout(loadTimer); loadTimer = null; }
    sourceEstablished = false;
    if (player) {
      try { player.destroy(); } catch (e) {}
    }
    player = null;
  }
  function nextDelay() {
    var d = Math.min(8000, 700 * Math.pow(2, Math.min(attempt, 4)));
    attempt += 1;
    return d;
  }
  function scheduleReconnect(reason, immediate) {
    if (destroyed || document.hidden) return;
    if (reconnectTimer) { clearTimeout(reconnectTimer); reconnectTimer = null; }
    destroyPlayer();
    keepQuiet(immediate ? 800 : 2500);
    showSpinner();
    var delay = immediate ? 250 : nextDelay();
    probe.delays.push(delay);
    probe.reasons.push(reason);
    report();
    reconnectTimer = setTimeout(function () {
      reconnectTimer = null;
      startPlayer();
    }, delay);
  }
  function startPlayer() {
    if (destroyed || document.hidden) return;
    if (!url || url.indexOf("ws") !== 0) {
      hideSpinner();
      show("Invalid Birdseye URL", true);
      return;
    }
    if (typeof JSMpeg === "undefined") {
      hideSpinner();
      show(LIBRARY_MISSING, true);
      return;
    }
    installCookies();
    destroyPlayer();
    showSpinner();
    lastFrameAt = Date.now();
    try {
      player = new JSMpeg.Player(url, {
        canvas: canvas,
        autoplay: true,
        audio: false,
        loop: false,
        preserveDrawingBuffer: false,
        disableGl: false,
        videoBufferSize: 4 * 1024 * 1024,
        onSourceEstablished: function () {
          sourceEstablished = true;
          attempt = 0;
          lastFrameAt = Date.now();
          hideMsg();
        },
        onVideoDecode: function () {
          lastFrameAt = Date.now();
          attempt = 0;
          hideSpinner();
          hideMsg();
          probe.frames += 1;
          if (probe.frames === 1 || probe.frames % 25 === 0) report();
        },
        onSourceCompleted: function () { scheduleReconnect("completed", false); },
        onStalled: function () { scheduleReconnect("stalled", false); },
        // The page reconnects by itself, with its own delays.
        reconnectInterval: 0
      });
      // The library's WebSocket source never reports that its socket closed: a closed or
      // refused socket counts as a completed source here.
      var source = player.source;
      if (source) {
        var ended = function () {
          if (player && player.source === source) scheduleReconnect("completed", false);
        };
        source.onClose = ended;
        if (source.socket) {
          source.socket.onclose = ended;
          source.socket.onerror = ended;
        }
      }
    } catch (e) {
      scheduleReconnect("create_failed", false);
      return;
    }
    loadTimer = setTimeout(function () {
      loadTimer = null;
      if (spinner.style.display !== "none") show("Connecting…", false);
    }, 7000);
  }
  function startWatchdog() {
    if (watchdogTimer) clearInterval(watchdogTimer);
    watchdogTimer = setInterval(function () {
      // A reconnect already waiting keeps its back-off: an immediate one would cut it short.
      if (destroyed || document.hidden || reconnectTimer) return;
      if (!player) {
        scheduleReconnect("missing_player", true);
        return;
      }
      var limit = sourceEstablished ? 12000 : 15000;
      if (Date.now() - lastFrameAt > limit) scheduleReconnect("watchdog", false);
    }, 5000);
  }
  function boot() {
    installCookies();
    startWatchdog();
    startPlayer();
    report();
  }

  window.addEventListener("online", function () { scheduleReconnect("online", true); });
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) {
      destroyPlayer();
    } else {
      keepQuiet(1200);
      scheduleReconnect("visible", true);
    }
  });
  window.addEventListener("pagehide", function () {
    destroyed = true;
    if (reconnectTimer) { clearTimeout(reconnectTimer); reconnectTimer = null; }
    if (watchdogTimer) { clearInterval(watchdogTimer); watchdogTimer = null; }
    destroyPlayer();
  });

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", boot);
  else boot();
})();
