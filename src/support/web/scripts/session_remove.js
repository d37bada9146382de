(function () {
  var key = @KEY@;
  try { localStorage.removeItem(key); } catch (e) {}
})();
