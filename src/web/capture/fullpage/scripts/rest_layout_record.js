(function () {
  // Whether a box can move without the page's layout moving: by a transform (parallax layers, a
  // ticker's or a carousel's track), inside a box that scrolls or clips its own content, fixed or
  // sticky to the window, or out of the flow (falling snow a timer moves). Such boxes say nothing
  // of where the page's content lies: a page whose many moving boxes outvoted the rest would have
  // every tile misplaced by their motion.
  // A transform that leaves every row where it was (translateZ(0) to give a box its own layer, a
  // sideways slide) moves nothing up or down.
  function movesRows(transform, translate) {
    if (translate && translate !== "none" && parseFloat(translate.split(" ")[1] || "0") !== 0) return true;
    if (!transform || transform === "none") return false;
    var m = transform.match(/^matrix(3d)?\(([^)]*)\)$/);
    if (!m) return true;
    var v = m[2].split(",").map(parseFloat);
    return m[1] ? !(v[0] === 1 && v[1] === 0 && v[3] === 0 && v[4] === 0 && v[5] === 1 && v[7] === 0 && v[13] === 0 &&
                    v[15] === 1)
                : !(v[0] === 1 && v[1] === 0 && v[2] === 0 && v[3] === 1 && v[5] === 0);
  }
  function ownMotion(style) {
    return movesRows(style.transform, style.translate) || style.position === "fixed" || style.position === "sticky" ||
           style.position === "absolute";
  }
  function contentMoves(element, known) {  // the boxes inside `element` can
    if (!element || element === document.body || element === document.documentElement) return false;
    if (known.has(element)) return known.get(element);
    var style = getComputedStyle(element);
    var moves = ownMotion(style) || (style.overflowY !== "visible" && element.scrollHeight > element.clientHeight + 1) ||
                contentMoves(element.parentElement, known);
    known.set(element, moves);
    return moves;
  }
  window.__quilloraMovesOnItsOwn = function (element, known) {
    return ownMotion(getComputedStyle(element)) || contentMoves(element.parentElement, known);
  };
  // Where every other box of the page lies at rest, at the top: the rows a page-tall window shows
  // it on. The tiles read it back to learn how far the page's content has moved since (a banner
  // that collapses once the page is scrolled).
  var tops = new Map();
  var known = new Map();
  var all = document.body ? document.body.getElementsByTagName("*") : [];
  var y = window.scrollY || 0;
  for (var i = 0; i < all.length; i++) {
    var r = all[i].getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && !window.__quilloraMovesOnItsOwn(all[i], known)) tops.set(all[i], r.top + y);
  }
  window.__quilloraRestTops = tops;
  return tops.size;
})()
