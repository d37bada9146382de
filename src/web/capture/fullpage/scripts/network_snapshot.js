(function () {
  var monitor = window.__quilloraNet;
  if (!monitor) return null;
  return { inFlight: monitor.inFlight, msSinceLastActivity: performance.now() - monitor.lastActivity };
})()
