// The page scripts' one way to the application: a web channel in the main frame. Messages
// posted before the channel is up wait in a short queue.
(function () {
  if (window.__quilloraPost) return;
  var queue = [];
  var bridge = null;
  var attempts = 0;
  function flush() {
    while (bridge && queue.length) {
      var message = queue.shift();
      try {
        bridge.post(message[0], message[1]);
      } catch (e) {}
    }
  }
  function connect() {
    try {
      if (typeof QWebChannel === "function" && window.qt && window.qt.webChannelTransport) {
        new QWebChannel(window.qt.webChannelTransport, function (channel) {
          bridge = channel.objects.quilloraBridge || null;
          flush();
        });
        return;
      }
    } catch (e) {
      return;
    }
    if (++attempts < 200) setTimeout(connect, 25);
  }
  Object.defineProperty(window, "__quilloraPost", {
    value: function (name, body) {
      try {
        var kind = typeof body;
        if (queue.length >= 64) queue.shift();
        queue.push([String(name), kind === "string" || kind === "number" || kind === "boolean" ? body : null]);
        flush();
      } catch (e) {}
    }
  });
  connect();
})();
