var STASH = "data-quillora-capture-stash";
  var PIN = "data-quillora-capture-pin";
  var PIN_MODE = "data-quillora-pin-mode";
  var OVERFLOW_STASH = "data-quillora-overflow-stash";
  var TRANSFORM_STASH = "data-quillora-transform-stash";
  var ROOT_POSITION_STASH = "data-quillora-root-position-stash";
  var root = document.documentElement;

  var hiddenRules =
    "[" + STASH + "], [" + STASH + "] * { box-shadow: none !important; border: none !important; outline: none !important; }\n" +
    "[" + STASH + "]::before, [" + STASH + "]::after { content: none !important; display: none !important; " +
    "box-shadow: none !important; border: none !important; }\n";
  var motionRules =
    "*, *::before, *::after { animation-delay: -120s !important; animation-duration: 0.001s !important; " +
    "animation-iteration-count: 1 !important; transition-delay: 0s !important; transition-duration: 0.001s !important; " +
    "scroll-behavior: auto !important; }\n";
  // The page is laid out at the full width of the view, with no scroll bar drawn over its rows,
  // as a page-tall window shows it: the view's scroll bars would take their width from the page
  // (which may then overflow sideways into a bar of its own at the bottom of every tile).
  var scrollbarRules =
    "html::-webkit-scrollbar, body::-webkit-scrollbar { display: none !important; width: 0 !important; " +
    "height: 0 !important; }\n";
  var pinRules =
    "[" + PIN_MODE + "=\"absolute\"], [" + PIN_MODE + "=\"document-bottom\"] { position: absolute !important; }\n" +
    "[" + PIN_MODE + "=\"static\"] { position: static !important; }\n";

  function styleElement() {
    var style = document.getElementById("quillora-capture-prep");
    if (!style) {
      style = document.createElement("style");
      style.id = "quillora-capture-prep";
      (document.head || root).appendChild(style);
    }
    return style;
  }
  function addStyleBlock(block) {
    var style = styleElement();
    if (style.textContent.indexOf(block) < 0) style.textContent += block;
  }

  function inline(element, name) { return element.style.getPropertyValue(name) || ""; }

  // Fixed boxes the page hides at its top and shows once it is scrolled (a "back to top"
  // button): the tiles' scrolling would show them, and each tile would draw one. They are marked
  // at the top; one that shows while the page is scrolled is hidden for the rest of the capture,
  // unless the page still shows it once it is back at its top and at rest (a notice shown by a
  // timer, which a page as tall as the window shows too). Sticky boxes are not marked: they sit
  // in the page's flow, and one hidden at the top (a section's heading the page reveals as it
  // comes into view) is the page's own content, which a page as tall as the window shows.
  var REST_HIDDEN = "data-quillora-rest-hidden";
  var SCROLL_SHOWN = "data-quillora-scroll-shown";
  var scrollShownRules =
    "[" + SCROLL_SHOWN + "] { visibility: hidden !important; opacity: 0 !important; }\n";
  function isShown(element) {
    var style = getComputedStyle(element);
    if (style.display === "none" || style.visibility === "hidden" || !(parseFloat(style.opacity) > 0.01)) return false;
    // Hidden by its style (or a hidden ancestor's) only: a sticky heading further down, or a box
    // that scrolls with a transformed ancestor, is off screen but shown.
    var r = element.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  }
  function markHiddenAtRest() {
    var all = document.querySelectorAll("*");
    var marked = 0;
    for (var i = 0; i < all.length; i++) {
      if (getComputedStyle(all[i]).position === "fixed" && !isShown(all[i])) {
        all[i].setAttribute(REST_HIDDEN, "");
        ++marked;
      }
    }
    if (!marked || window.__quilloraScrollShownWatcher) return;
    // The page shows them from its own scroll handler, after the tile's scroll: they are hidden
    // as soon as they show, before the frame is drawn.
    var watcher = window.__quilloraScrollShownWatcher = new MutationObserver(hideScrollShown);
    watcher.observe(root, { subtree: true, attributes: true, attributeFilter: ["class", "style", "hidden"] });
    window.__quilloraScrollShownListener = hideScrollShown;
    window.addEventListener("scroll", hideScrollShown, true);
    window.__quilloraShownAtRest = showWhatTheTopShows;
  }
  function hideScrollShown() {
    // At the top nothing was shown by scrolling; what shows there is decided at rest.
    var marked = scrollOffsets().y < 1 ? [] : document.querySelectorAll("[" + REST_HIDDEN + "]");
    if (marked.length) addStyleBlock(restCheckRules);
    for (var i = 0; i < marked.length; i++) {
      if (marked[i].hasAttribute(SCROLL_SHOWN)) continue;
      // Judged as the page's handler leaves it, not as its fade begins: a box fading in is still
      // transparent when its class changes, and shown a moment later with nothing to notice it.
      // It is hidden before its transition comes back, so that it does not fade out either.
      marked[i].setAttribute(REST_CHECK, "");
      if (isShown(marked[i])) {
        marked[i].setAttribute(SCROLL_SHOWN, "");
        window.__quilloraScrollShownCount = (window.__quilloraScrollShownCount || 0) + 1;
        window.__quilloraScrollShownUnchecked = true;
        addStyleBlock(scrollShownRules);
        getComputedStyle(marked[i]).visibility;
      }
      marked[i].removeAttribute(REST_CHECK);
    }
    // A preparation run again writes the capture's style anew: the rule goes back in.
    if (window.__quilloraScrollShownCount) addStyleBlock(scrollShownRules);
  }
  // Run at the top once the page's own scroll handlers have answered the way back: a marked box
  // the page shows there is the page's at rest, and is drawn. Returns how many were let go.
  // The box is looked at as the page styles it, without the transition that the capture's
  // hiding would otherwise start on the way back (motion frozen to 1 ms is still a transition).
  var REST_CHECK = "data-quillora-rest-check";
  var restCheckRules = "[" + REST_CHECK + "] { transition: none !important; }\n";
  function showWhatTheTopShows() {
    if (scrollOffsets().y >= 1) return 0;
    window.__quilloraScrollShownUnchecked = false;
    addStyleBlock(restCheckRules);
    var marked = document.querySelectorAll("[" + REST_HIDDEN + "]");
    var shown = 0;
    for (var i = 0; i < marked.length; i++) {
      var hidden = marked[i].hasAttribute(SCROLL_SHOWN);
      marked[i].setAttribute(REST_CHECK, "");
      if (hidden) marked[i].removeAttribute(SCROLL_SHOWN);
      var atRest = isShown(marked[i]);
      if (!atRest && hidden) marked[i].setAttribute(SCROLL_SHOWN, "");
      getComputedStyle(marked[i]).visibility;  // styled again while transitions are off: no fade back
      marked[i].removeAttribute(REST_CHECK);
      if (!atRest) continue;
      marked[i].removeAttribute(REST_HIDDEN);
      if (hidden) {
        window.__quilloraScrollShownCount = Math.max(0, (window.__quilloraScrollShownCount || 0) - 1);
        ++shown;
      }
    }
    return shown;
  }
  function hintText(element) {
    var className = typeof element.className === "string" ? element.className : "";
    return ((element.id || "") + " " + className + " " + (element.getAttribute("aria-label") || "")).toLowerCase();
  }
  function hasHint(element) {
    var text = hintText(element);
    return text.indexOf("cookie") >= 0 || text.indexOf("consent") >= 0 || text.indexOf("chat") >= 0;
  }
  function isShortTopBar(r) {
    return r.bottom > 0 && r.top < 160 && r.height > 0 && r.height < 320 && r.height < 0.4 * window.innerHeight;
  }
  function isTopRegionFixed(position, r) { return position === "fixed" && r.bottom > 0 && r.top < 160 && r.height > 0; }
  // The inset as the page gave it: getComputedStyle reports a positioned box's used inset, a
  // number of pixels even where the page left it auto.
  function insetPixels(element, side) {
    try {
      if (element.computedStyleMap) {
        var value = element.computedStyleMap().get(side);
        if (!value || String(value) === "auto") return null;
      }
    } catch (e) {}
    var used = parseFloat(getComputedStyle(element).getPropertyValue(side));
    return isFinite(used) ? used : null;
  }
  // Held to the viewport's bottom edge: a fixed box placed by its bottom inset, or a sticky one
  // its bottom inset holds there now. Any other box low in the viewport (a sticky heading below
  // the fold, a rail placed from the top) is not a bottom bar.
  function isBottomAnchored(element, position, r) {
    if (!(r.bottom > window.innerHeight - 200)) return false;
    if (position !== "fixed" && position !== "sticky") return false;
    var bottom = insetPixels(element, "bottom");
    if (bottom === null) return false;
    return position === "fixed" || Math.abs(r.bottom - (window.innerHeight - bottom)) <= 1;
  }
  function isCornerLauncher(r) { return r.right > window.innerWidth - 120 && r.bottom > window.innerHeight - 120; }
  function isHintedBottomBar(element, position, r) {
    return (position === "fixed" || position === "sticky") && r.height > 0 && isBottomAnchored(element, position, r) &&
      hasHint(element);
  }
  function isPinnedOrInPinned(element) {
    for (var e = element; e && e.nodeType === 1; e = e.parentElement) {
      if (e.hasAttribute(PIN)) return true;
    }
    return false;
  }
  // Whether the nearest pinned box around the element was put back into the flow.
  function isInFlowPinned(element) {
    for (var e = element.parentElement; e && e.nodeType === 1; e = e.parentElement) {
      if (e.hasAttribute(PIN)) return e.getAttribute(PIN_MODE) === "static";
    }
    return false;
  }
  // A full-width bar also reaches the bottom-right corner; only a narrow element there is a
  // launcher rather than a bar. A sticky bar is drawn where the flow puts it, as every sticky box
  // is: at the page's end when it ends the page.
  function isWideBottomDocumentBar(element, position, r) {
    var w = window.innerWidth, h = window.innerHeight;
    return position === "fixed" && !isPinnedOrInPinned(element) &&
      !element.hasAttribute(STASH) && r.width >= 0.5 * w && r.height > 0 && r.height < 0.5 * h &&
      !(isCornerLauncher(r) && r.width < 0.5 * w) && !hasHint(element) && isBottomAnchored(element, position, r);
  }
  // A chat launcher: a button-sized box held in the viewport's bottom-right corner. Any other
  // fixed box, of whatever size and wherever it sits, is part of the page and drawn once: in a
  // short window a rail along the right edge reaches the corner too.
  var launcherMaxSide = 160;
  function isViewportFixedWidget(position, r) {
    if (position !== "fixed" || isTopRegionFixed(position, r)) return false;
    return isCornerLauncher(r) && r.width < 0.5 * window.innerWidth && r.width >= 48 && r.height >= 48 &&
      r.width <= launcherMaxSide && r.height <= launcherMaxSide;
  }

  function stashAndHide(element) {
    if (!element.hasAttribute(STASH)) {
      element.setAttribute(STASH, JSON.stringify({
        display: inline(element, "display"), visibility: inline(element, "visibility"),
        opacity: inline(element, "opacity"), pointerEvents: inline(element, "pointer-events")
      }));
    }
    element.style.display = "none";
    element.style.visibility = "hidden";
    element.style.opacity = "0";
    element.style.pointerEvents = "none";
  }

  function scrollOffsets() {
    return {
      x: window.pageXOffset || (root ? root.scrollLeft : 0) || 0,
      y: window.pageYOffset || (root ? root.scrollTop : 0) || 0
    };
  }
  function savePin(element) {
    if (element.hasAttribute(PIN)) return;
    element.setAttribute(PIN, JSON.stringify({
      position: inline(element, "position"), top: inline(element, "top"), left: inline(element, "left"),
      right: inline(element, "right"), bottom: inline(element, "bottom"), width: inline(element, "width"),
      height: inline(element, "height"), zIndex: inline(element, "z-index"), maxHeight: inline(element, "max-height"),
      overflowY: inline(element, "overflow-y")
    }));
  }
  function important(element, name, value) { element.style.setProperty(name, value, "important"); }
  // Where each fixed box sits in the window the user sees. The pins are made later, in a view
  // enlarged to a tile's height, where a box placed by a percentage or a viewport unit sits
  // elsewhere.
  function noteOnScreenPlaces() {
    var places = new WeakMap();
    var all = document.querySelectorAll("*");
    for (var i = 0; i < all.length; i++) {
      if (getComputedStyle(all[i]).position !== "fixed") continue;
      var r = all[i].getBoundingClientRect();
      if (r.width > 0 && r.height > 0) places.set(all[i], { top: r.top, left: r.left });
    }
    window.__quilloraOnScreenPlaces = places;
  }
  function onScreenPlace(element, r) {
    var places = window.__quilloraOnScreenPlaces;
    var place = places && places.get(element);
    return place || { top: r.top, left: r.left };
  }
  // A fixed element made absolute keeps the box it had on the screen: its used size (an element
  // sized by its insets, top: 0 and bottom: 0, would otherwise shrink to its content), and its
  // place, measured after the change, since its containing block may be any positioned ancestor
  // rather than the document. No transition runs meanwhile (the frozen motion gives every
  // property one): the measure would read where the box was on its way from, a percentage inset
  // resolved against the page-tall containing block.
  function pinToDocument(element, position, atScrollY) {
    var r = element.getBoundingClientRect();
    var offsets = scrollOffsets();
    if (atScrollY !== undefined) offsets.y = atScrollY;
    savePin(element);
    if (position === "sticky") {
      var stuckHeight = r.height + Math.max(0, insetPixels(element, "top") || 0);
      element.setAttribute(PIN_MODE, "static");
      important(element, "position", "static");
      // Capped at the viewport's height, the box grows as in a page-tall window; what overflows a
      // box that filled the viewport below its inset was never on the screen.
      if (hasViewportMaxHeight(element)) important(element, "max-height", "none");
      if (stuckHeight >= window.innerHeight - 1 && getComputedStyle(element).overflowY === "visible") {
        important(element, "overflow-y", "clip");
      }
      return;
    }
    var cs = getComputedStyle(element);
    var width = cs.width, height = cs.height;
    // Held by its bottom inset, a box keeps its distance from the bottom edge; any other keeps
    // the place the user saw.
    var place = atScrollY === undefined ? onScreenPlace(element, r) : { top: r.top, left: r.left };
    var transition = inline(element, "transition"), transitionPriority = element.style.getPropertyPriority("transition");
    important(element, "transition", "none");
    element.setAttribute(PIN_MODE, "absolute");
    important(element, "position", "absolute");
    important(element, "top", (place.top + offsets.y) + "px");
    important(element, "left", (place.left + offsets.x) + "px");
    important(element, "right", "auto");
    important(element, "bottom", "auto");
    if (r.width > 0) important(element, "width", width);
    if (r.height > 0) important(element, "height", height);
    var moved = element.getBoundingClientRect();
    var drift = moved.top + scrollOffsets().y - (place.top + offsets.y);
    if (Math.abs(drift) >= 0.5) important(element, "top", (place.top + offsets.y - drift) + "px");
    if (Math.abs(moved.left - place.left) >= 0.5) {
      important(element, "left", (place.left + offsets.x + place.left - moved.left) + "px");
    }
    // The box is where it stays before the page's own transition comes back.
    element.getBoundingClientRect();
    if (transition) element.style.setProperty("transition", transition, transitionPriority);
    else element.style.removeProperty("transition");
  }
  // The page's style rules that cap a box's height by the viewport's (max-height: 100vh), in the
  // style sheets the page may read; read once per document.
  var viewportUnit = /[0-9.](s|l|d)?v(h|b|max|min)\b/i;
  function viewportCappedSelectors() {
    if (window.__quilloraViewportCapped) return window.__quilloraViewportCapped;
    var found = [];
    function walk(rules) {
      for (var i = 0; rules && i < rules.length; i++) {
        var rule = rules[i];
        try {
          if (rule.styleSheet) walk(rule.styleSheet.cssRules);
          else if (rule.media && rule.cssRules) { if (window.matchMedia(rule.media.mediaText).matches) walk(rule.cssRules); }
          else if (rule.selectorText && rule.style && viewportUnit.test(rule.style.getPropertyValue("max-height"))) {
            found.push(rule.selectorText);
          } else if (rule.cssRules && !rule.selectorText) walk(rule.cssRules);
        } catch (e) {}
      }
    }
    for (var s = 0; s < document.styleSheets.length; s++) {
      try { walk(document.styleSheets[s].cssRules); } catch (e) {}
    }
    window.__quilloraViewportCapped = found;
    return found;
  }
  function hasViewportMaxHeight(element) {
    if (viewportUnit.test(inline(element, "max-height"))) return true;
    var selectors = viewportCappedSelectors();
    for (var i = 0; i < selectors.length; i++) {
      try { if (element.matches(selectors[i])) return true; } catch (e) {}
    }
    return false;
  }
  function forcePinnedPosition(element) {
    var mode = element.getAttribute(PIN_MODE);
    if (mode === "static") important(element, "position", "static");
    else if (mode === "absolute" || mode === "document-bottom") important(element, "position", "absolute");
  }
  function liftClipping(element) {
    var e = element.parentElement;
    for (var i = 0; e && i < 12; i++, e = e.parentElement) {
      var cs = getComputedStyle(e);
      var clips = function (v) { return v === "hidden" || v === "clip"; };
      if (!clips(cs.overflowX) && !clips(cs.overflowY)) continue;
      if (!e.hasAttribute(OVERFLOW_STASH)) {
        e.setAttribute(OVERFLOW_STASH, JSON.stringify({
          overflow: inline(e, "overflow"), overflowX: inline(e, "overflow-x"), overflowY: inline(e, "overflow-y")
        }));
      }
      e.style.overflow = "visible";
      e.style.overflowX = "visible";
      e.style.overflowY = "visible";
    }
  }
  // A fixed box under a transformed or filtered ancestor is placed in that ancestor and scrolls
  // with it, as the user sees it: it is no chrome to pin, and the ancestor keeps its look.
  function hasFixedContainingAncestor(element) {
    for (var e = element.parentElement; e && e !== root; e = e.parentElement) {
      var cs = getComputedStyle(e);
      if (cs.transform !== "none" || cs.filter !== "none" || cs.perspective !== "none") return true;
      if (/transform|perspective|filter/.test(cs.willChange)) return true;
    }
    return false;
  }
  function removeTransforms(element) {
    var e = element.parentElement;
    for (var i = 0; e && e !== root && i < 12; i++, e = e.parentElement) {
      var cs = getComputedStyle(e);
      if (cs.transform === "none" && cs.filter === "none") continue;
      if (!e.hasAttribute(TRANSFORM_STASH)) {
        e.setAttribute(TRANSFORM_STASH, JSON.stringify({ transform: inline(e, "transform"), filter: inline(e, "filter") }));
      }
      important(e, "transform", "none");
      important(e, "filter", "none");
    }
  }
  function makeRootContainingBlock() {
    if (!root.hasAttribute(ROOT_POSITION_STASH)) root.setAttribute(ROOT_POSITION_STASH, inline(root, "position"));
    important(root, "position", "relative");
  }
  function placeAtDocumentBottom(element) {
    var r = element.getBoundingClientRect();
    var offsets = scrollOffsets();
    var body = document.body;
    var documentHeight = Math.max(root.scrollHeight, body ? body.scrollHeight : 0);
    savePin(element);
    var baseTop = 0, baseLeft = 0;
    for (var a = element.parentElement; a && a !== root; a = a.parentElement) {
      var cs = getComputedStyle(a);
      if (cs.position !== "static" || cs.transform !== "none") {
        var ar = a.getBoundingClientRect();
        baseTop = ar.top + offsets.y;
        baseLeft = ar.left + offsets.x;
        break;
      }
    }
    element.setAttribute(PIN_MODE, "document-bottom");
    important(element, "position", "absolute");
    important(element, "top", Math.max(0, documentHeight - baseTop) + "px");
    important(element, "left", (r.left + offsets.x - baseLeft) + "px");
    important(element, "right", "auto");
    important(element, "bottom", "auto");
    if (r.width > 0) important(element, "width", r.width + "px");
    var inner = element.querySelectorAll("*");
    for (var i = 0; i < inner.length; i++) {
      var position = getComputedStyle(inner[i]).position;
      if (position !== "fixed" && position !== "sticky") continue;
      savePin(inner[i]);
      inner[i].setAttribute(PIN_MODE, "static");
      important(inner[i], "position", "static");
    }
  }
  // Whatever else stays where it is while the page scrolls, at any width (a sticky side column,
  // a fixed sidebar, a narrow bar along the bottom), except what the preparation hides.
  // A fixed element that covers the whole viewport is a backdrop, not chrome: every tile shows
  // it, as a full-page render's page-tall viewport shows it all the way down.
  function isOtherPinnedChrome(element, position, r) {
    if (!(r.width > 0) || !(r.height > 0) || element.hasAttribute(STASH)) return false;
    if (position === "sticky") return true;
    if (r.width >= 0.9 * window.innerWidth && r.height >= 0.9 * window.innerHeight) return false;
    return !isViewportFixedWidget(position, r) && !isHintedBottomBar(element, position, r);
  }
  // Drawn once, as a full-page render draws it: a sticky element where it sits in the flow (it
  // moves nothing around it), a fixed one where the page shows it at the top, and one held to
  // the bottom edge where the page shows it at its end.
  function pinOtherChrome(element, position, r) {
    if (position === "sticky") {
      pinToDocument(element, position);
      return;
    }
    removeTransforms(element);
    liftClipping(element);
    if (isBottomAnchored(element, position, r) && !isTopRegionFixed(position, r)) {
      var body = document.body;
      var documentHeight = Math.max(root.scrollHeight, body ? body.scrollHeight : 0);
      pinToDocument(element, position, Math.max(0, documentHeight - window.innerHeight));
    } else {
      pinToDocument(element, position);
    }
  }
  function collapsedText(element) { return (element.innerText || "").replace(/\s+/g, " ").trim(); }
  // Only a box taken off the flow to where the viewport held it can be a second copy of a
  // header; a sticky one put back into the flow is drawn where its section puts it, whatever its
  // text (a heading or a table's header that recurs in every section).
  function hideDuplicatePinnedHeaders() {
    var pinned = Array.prototype.filter.call(document.querySelectorAll("[" + PIN + "]"), function (element) {
      return element.getAttribute(PIN_MODE) !== "static";
    });
    var wide = 0.6 * window.innerWidth;
    for (var i = 0; i < pinned.length; i++) {
      var first = pinned[i].getBoundingClientRect();
      var text = collapsedText(pinned[i]);
      if (text.length < 8 || first.width < wide) continue;
      for (var j = i + 1; j < pinned.length; j++) {
        var later = pinned[j].getBoundingClientRect();
        if (later.width < wide || Math.abs(first.height - later.height) > 8) continue;
        if (collapsedText(pinned[j]) !== text) continue;
        stashAndHide(pinned[j]);
        break;
      }
    }
  }
  function pinViewportChrome() {
    if (!pinStickyHeaders || !(root.scrollHeight > window.innerHeight)) return;
    makeRootContainingBlock();
    addStyleBlock(pinRules);
    var all = document.querySelectorAll("*");
    for (var i = 0; i < all.length; i++) {
      var element = all[i];
      var position = getComputedStyle(element).position;
      var mode = element.getAttribute(PIN_MODE);
      if (mode === "absolute" || mode === "static" || mode === "document-bottom") {
        if (position === "fixed" || position === "sticky") {
          removeTransforms(element);
          forcePinnedPosition(element);
        }
        continue;
      }
      if (element.hasAttribute(PIN)) continue;
      if (position !== "fixed" && position !== "sticky") continue;
      if (position === "fixed" && hasFixedContainingAncestor(element)) continue;
      if (isInFlowPinned(element)) {
        // Pinned inside a box that now scrolls with the page: it goes along with that box.
        savePin(element);
        element.setAttribute(PIN_MODE, "static");
        important(element, "position", "static");
        continue;
      }
      var r = element.getBoundingClientRect();
      if (isShortTopBar(r)) {
        removeTransforms(element);
        liftClipping(element);
        pinToDocument(element, position);
      } else if (isWideBottomDocumentBar(element, position, r)) {
        removeTransforms(element);
        liftClipping(element);
        placeAtDocumentBottom(element);
      } else if (isOtherPinnedChrome(element, position, r)) {
        pinOtherChrome(element, position, r);
      }
    }
    hideDuplicatePinnedHeaders();
  }

  function shadowRoots() {
    var found = [];
    function collect(scope) {
      var elements = scope.querySelectorAll("*");
      for (var i = 0; i < elements.length; i++) {
        if (elements[i].shadowRoot) {
          found.push(elements[i].shadowRoot);
          collect(elements[i].shadowRoot);
        }
      }
    }
    collect(document);
    return found;
  }
  function isChatVendorFrame(frame) {
    var text = ((frame.getAttribute("src") || "") + " " + (frame.getAttribute("title") || "") + " " +
                (frame.getAttribute("aria-label") || "")).toLowerCase();
    for (var i = 0; i < chatFrameFragments.length; i++) {
      if (text.indexOf(chatFrameFragments[i]) >= 0) return true;
    }
    return false;
  }
  function isPositionedOverlayFrame(frame) {
    var r = frame.getBoundingClientRect();
    if (r.width < 40 || r.height < 40 || !(r.bottom > window.innerHeight - 220)) return false;
    for (var e = frame; e; e = e.offsetParent) {
      var position = getComputedStyle(e).position;
      if (position === "fixed" || position === "absolute") return true;
    }
    return false;
  }
  function hideFloatingOverlays() {
    if (typeof window.zE === "function") {
      try { window.zE("webWidget", "hide"); } catch (e) {}
      try { window.zE("messenger", "hide"); } catch (e) {}
      root.setAttribute("data-quillora-zendesk-hidden", "");
    }
    var scopes = [document].concat(shadowRoots());
    for (var s = 0; s < scopes.length; s++) {
      var scope = scopes[s];
      for (var i = 0; i < vendorSelectors.length; i++) {
        var matches;
        try { matches = scope.querySelectorAll(vendorSelectors[i]); } catch (e) { continue; }
        for (var m = 0; m < matches.length; m++) stashAndHide(matches[m]);
      }
      var frames = scope.querySelectorAll("iframe");
      for (var f = 0; f < frames.length; f++) {
        if (isChatVendorFrame(frames[f]) || isPositionedOverlayFrame(frames[f])) stashAndHide(frames[f]);
      }
      var all = scope.querySelectorAll("*");
      for (var k = 0; k < all.length; k++) {
        var position = getComputedStyle(all[k]).position;
        if (position !== "fixed" && position !== "sticky") continue;
        var r = all[k].getBoundingClientRect();
        if (isViewportFixedWidget(position, r) || isHintedBottomBar(all[k], position, r)) stashAndHide(all[k]);
      }
    }
  }
  function persistentOverlayRules() {
    var combined = [];
    for (var i = 0; i < combinedRuleEntries.length; i++) combined.push(vendorSelectors[combinedRuleEntries[i] - 1]);
    var rules = combined.join(", ") + " { display: none !important; visibility: hidden !important; }\n";
    for (var j = 0; j < vendorSelectors.length; j++) {
      rules += vendorSelectors[j] + " { display: none !important; visibility: hidden !important; }\n";
    }
    return rules;
  }
  function startOverlayHideEnforcement() {
    root.setAttribute("data-quillora-capturing", "");
    addStyleBlock(hiddenRules);
    hideFloatingOverlays();
    addStyleBlock(persistentOverlayRules());
    if (!window.__quilloraOverlayObserver) {
      var observer = new MutationObserver(function () {
        clearTimeout(window.__quilloraOverlayDebounceTimer);
        window.__quilloraOverlayDebounceTimer = setTimeout(function () {
          window.__quilloraOverlayDebounceTimer = undefined;
          hideFloatingOverlays();
        }, 150);
      });
      observer.observe(root, { childList: true, subtree: true });
      window.__quilloraOverlayObserver = observer;
    }
  }
