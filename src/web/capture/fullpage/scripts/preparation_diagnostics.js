(function () {
  var innerWidth = window.innerWidth;
  var innerHeight = window.innerHeight;
  function box(element, position) {
    var r = element.getBoundingClientRect();
    var hint = element.tagName ? element.tagName.toLowerCase() : "element";
    if (element.id) hint += "#" + element.id;
    if (typeof element.className === "string" && element.className) {
      var classes = element.className.split(/\s+/).filter(function (c) { return c; }).slice(0, 3);
      if (classes.length) hint += "." + classes.join(".");
    }
    return { selectorHint: hint, position: position, top: r.top, left: r.left, width: r.width, height: r.height };
  }
  var result = {
    fixedElementCount: 0, stickyElementCount: 0, hiddenElementCount: 0, pinnedElementCount: 0,
    topAnchoredFixedCount: 0, repeatingChromeHeight: 0, hiddenBoxes: [], pinnedBoxes: []
  };
  var topBottom = 0, bottomHeight = 0;
  var all = document.querySelectorAll("*");
  for (var i = 0; i < all.length; i++) {
    var element = all[i];
    var position = getComputedStyle(element).position;
    var r = element.getBoundingClientRect();
    if (position === "fixed") result.fixedElementCount++;
    if (position === "sticky") result.stickyElementCount++;
    if (position === "fixed" && r.bottom > 0 && r.top < 160 && r.height > 0 && r.height < 320 &&
        r.height < 0.4 * innerHeight) {
      result.topAnchoredFixedCount++;
    }
    if ((position === "fixed" || position === "sticky") && r.width >= 0.5 * innerWidth && r.height > 0 &&
        r.height < 320 && r.height < 0.4 * innerHeight) {
      if (r.top < 160 && r.bottom > 0) topBottom = Math.max(topBottom, r.bottom);
      if (r.bottom > innerHeight - 200 && r.top < innerHeight) bottomHeight = Math.max(bottomHeight, r.height);
    }
    if (element.hasAttribute("data-quillora-capture-stash")) {
      result.hiddenElementCount++;
      if (result.hiddenBoxes.length < 20) result.hiddenBoxes.push(box(element, position));
    }
    if (element.hasAttribute("data-quillora-capture-pin")) {
      result.pinnedElementCount++;
      if (result.pinnedBoxes.length < 20) result.pinnedBoxes.push(box(element, position));
    }
  }
  result.repeatingChromeHeight = Math.max(topBottom, bottomHeight);
  return result;
})()
