(function () {
  // How many points the content in the viewport now lies above where it lay at rest: the shift
  // most of its boxes agree on (at least 60 % of them), or null when they do not agree or none
  // of them is in view. Boxes that move on their own are not asked (rest_layout_record.js).
  var tops = window.__quilloraRestTops;
  if (!tops) return null;
  var y = window.scrollY || 0, h = window.innerHeight, ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  var counts = {}, seen = 0, known = new Map();
  var movesOnItsOwn = window.__quilloraMovesOnItsOwn;
  tops.forEach(function (restTop, element) {
    if (!element.isConnected) return;
    var r = element.getBoundingClientRect();
    if (!(r.height > 0) || r.bottom <= 0 || r.top >= h) return;
    // A box the page has since set moving (a parallax layer once scrolled) is left out too.
    if (movesOnItsOwn && movesOnItsOwn(element, known)) return;
    var shift = Math.round((restTop - (r.top + y)) * ratio) / ratio;
    counts[shift] = (counts[shift] || 0) + 1;
    ++seen;
  });
  var best = null, most = 0;
  for (var key in counts) {
    if (counts[key] > most) { most = counts[key]; best = Number(key); }
  }
  return seen > 0 && most >= 0.6 * seen ? best : null;
})()
