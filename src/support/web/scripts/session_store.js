(function () {
  var key = @KEY@;
  // The session goes only into the support site's own storage.
  var hosts = @HOSTS@;
  if (location.protocol !== "https:" || hosts.indexOf(location.hostname.toLowerCase()) < 0) return;
  try {
    var existing = localStorage.getItem(key);
    if (existing) {
      var parsed = JSON.parse(existing);
      if (parsed && parsed.access_token && parsed.refresh_token) return;
    }
  } catch (e) {}
  try { localStorage.setItem(key, JSON.stringify(@RECORD@)); } catch (e) {}
})();
