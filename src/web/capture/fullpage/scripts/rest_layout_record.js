(function () {
  // Where every box of the page lies at rest, at the top: the rows a page-tall window shows it on.
  // The tiles read it back to learn how far the page's content has moved since (a banner that
  // collapses once the page is scrolled).
  var tops = new Map();
  var all = document.body ? document.body.getElementsByTagName("*") : [];
  var y = window.scrollY || 0;
  for (var i = 0; i < all.length; i++) {
    var r = all[i].getBoundingClientRect();
    if (r.width > 0 && r.height > 0) tops.set(all[i], r.top + y);
  }
  window.__quilloraRestTops = tops;
  return tops.size;
})()
