(function () {
  if (window.__quilloraNet) return true;
  var monitor = { inFlight: 0, lastActivity: performance.now(), observer: null, originalFetch: null, originalXHRSend: null };
  function touch() { monitor.lastActivity = performance.now(); }
  function settle() {
    monitor.inFlight = Math.max(0, monitor.inFlight - 1);
    touch();
  }
  try {
    var observer = new PerformanceObserver(function () { touch(); });
    observer.observe({ entryTypes: ["resource"] });
    monitor.observer = observer;
  } catch (e) {}
  monitor.originalFetch = window.fetch;
  if (typeof monitor.originalFetch === "function") {
    var keptFetch = monitor.originalFetch;
    window.fetch = function () {
      monitor.inFlight += 1;
      touch();
      var settled = false;
      function once() { if (!settled) { settled = true; settle(); } }
      try {
        return keptFetch.apply(this, arguments).then(function (response) { once(); return response; },
                                                      function (error) { once(); throw error; });
      } catch (error) {
        once();
        throw error;
      }
    };
  }
  monitor.originalXHRSend = XMLHttpRequest.prototype.send;
  var keptSend = monitor.originalXHRSend;
  XMLHttpRequest.prototype.send = function () {
    monitor.inFlight += 1;
    touch();
    var settled = false;
    function once() { if (!settled) { settled = true; settle(); } }
    try {
      this.addEventListener("loadend", once, { once: true });
    } catch (e) {
      once();
    }
    try {
      return keptSend.apply(this, arguments);
    } catch (error) {
      // A send the browser refuses never reaches "loadend".
      once();
      throw error;
    }
  };
  window.__quilloraNet = monitor;
  return true;
})()
