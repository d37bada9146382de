(function () {
  var root = document.documentElement;
  function each(attribute, action) {
    var elements = document.querySelectorAll("[" + attribute + "]");
    for (var i = 0; i < elements.length; i++) action(elements[i], elements[i].getAttribute(attribute));
  }
  function parsed(text) {
    try { var value = JSON.parse(text); return value && typeof value === "object" ? value : null; } catch (e) { return null; }
  }
  function put(element, name, value) {
    if (value) element.style.setProperty(name, String(value));
    else element.style.removeProperty(name);
  }
  function putAttribute(element, name, value) {
    if (value === null || value === undefined) element.removeAttribute(name);
    else element.setAttribute(name, value);
  }

  // 0. What the page changed itself while the capture ran (see the preparation).
  var touched = window.__quilloraPageTouched;
  var watcher = window.__quilloraPageTouchWatcher;
  if (watcher) {
    var pending = watcher.takeRecords();
    if (touched) {
      for (var t = 0; t < pending.length; t++) {
        var names = touched.get(pending[t].target);
        if (!names) touched.set(pending[t].target, names = {});
        names[pending[t].attributeName] = true;
      }
    }
    try { watcher.disconnect(); } catch (e) {}
  }
  delete window.__quilloraPageTouchWatcher;
  delete window.__quilloraPageTouched;
  function pageChanged(element, name) {
    var names = touched && touched.get(element);
    return !!(names && names[name]);
  }
  // An attribute the capture set goes back to what it was, unless the page has changed it since.
  function putBack(element, name, was, set) {
    if (pageChanged(element, name) || element.getAttribute(name) !== set) return;
    putAttribute(element, name, was);
  }

  // 1. The network monitor.
  var monitor = window.__quilloraNet;
  if (monitor) {
    try { if (monitor.observer) monitor.observer.disconnect(); } catch (e) {}
    if (monitor.originalFetch) window.fetch = monitor.originalFetch;
    if (monitor.originalXHRSend) XMLHttpRequest.prototype.send = monitor.originalXHRSend;
  }
  delete window.__quilloraNet;

  // 2. Marks of the media manifest and the section ledger.
  ["data-quillora-media-id", "data-quillora-section-id", "data-quillora-video-nudged"].forEach(function (name) {
    each(name, function (element) { element.removeAttribute(name); });
  });
  delete window.__quilloraBgProbes;
  delete window.__quilloraPrimeFrame;

  // 3. The overlay observer and its pending timer.
  if (window.__quilloraOverlayObserver) {
    try { window.__quilloraOverlayObserver.disconnect(); } catch (e) {}
  }
  delete window.__quilloraOverlayObserver;
  if (window.__quilloraOverlayDebounceTimer !== undefined) clearTimeout(window.__quilloraOverlayDebounceTimer);
  delete window.__quilloraOverlayDebounceTimer;
  delete window.__quilloraSnapshotFrame;

  // 4. A chat widget hidden through its own interface.
  if (root.hasAttribute("data-quillora-zendesk-hidden")) {
    if (typeof window.zE === "function") {
      try { window.zE("webWidget", "show"); } catch (e) {}
      try { window.zE("messenger", "show"); } catch (e) {}
    }
    root.removeAttribute("data-quillora-zendesk-hidden");
  }

  // 5. The style element and the capture's globals.
  var style = document.getElementById("quillora-capture-prep");
  if (style && style.parentNode) style.parentNode.removeChild(style);
  root.removeAttribute("data-quillora-capturing");
  delete window.__quilloraReassertCapturePins;
  delete window.__quilloraScrollShownCount;
  if (window.__quilloraScrollShownWatcher) window.__quilloraScrollShownWatcher.disconnect();
  if (window.__quilloraScrollShownListener) window.removeEventListener("scroll", window.__quilloraScrollShownListener, true);
  delete window.__quilloraScrollShownWatcher;
  delete window.__quilloraScrollShownListener;
  delete window.__quilloraShownAtRest;
  delete window.__quilloraScrollShownUnchecked;
  delete window.__quilloraRestTops;
  delete window.__quilloraMovesOnItsOwn;
  each("data-quillora-rest-hidden", function (element) { element.removeAttribute("data-quillora-rest-hidden"); });
  each("data-quillora-scroll-shown", function (element) { element.removeAttribute("data-quillora-scroll-shown"); });
  delete window.__quilloraViewportCapped;
  delete window.__quilloraOnScreenPlaces;

  // 6. The root's position.
  if (root.hasAttribute("data-quillora-root-position-stash")) {
    root.style.removeProperty("position");
    put(root, "position", root.getAttribute("data-quillora-root-position-stash"));
    root.removeAttribute("data-quillora-root-position-stash");
  }

  // 7. Transforms and filters above pinned chrome.
  each("data-quillora-transform-stash", function (element, text) {
    element.style.removeProperty("transform");
    element.style.removeProperty("filter");
    var stash = parsed(text);
    if (stash) {
      put(element, "transform", stash.transform);
      put(element, "filter", stash.filter);
    }
    element.removeAttribute("data-quillora-transform-stash");
  });

  // 8. Hidden elements.
  each("data-quillora-capture-stash", function (element, text) {
    var stash = parsed(text) || {};
    put(element, "display", stash.display);
    put(element, "visibility", stash.visibility);
    put(element, "opacity", stash.opacity);
    put(element, "pointer-events", stash.pointerEvents);
    element.removeAttribute("data-quillora-capture-stash");
  });

  // 9. Pinned and moved chrome.
  each("data-quillora-capture-pin", function (element, text) {
    var names = { position: "position", top: "top", left: "left", right: "right", bottom: "bottom", width: "width", height: "height",
                  zIndex: "z-index", maxHeight: "max-height", overflowY: "overflow-y" };
    var stash = parsed(text) || {};
    for (var key in names) element.style.removeProperty(names[key]);
    for (var field in names) put(element, names[field], stash[field]);
    element.removeAttribute("data-quillora-capture-pin");
    element.removeAttribute("data-quillora-pin-mode");
  });
  each("data-quillora-pin-mode", function (element) { element.removeAttribute("data-quillora-pin-mode"); });

  // 10. Clipping lifted above pinned chrome.
  each("data-quillora-overflow-stash", function (element, text) {
    var stash = parsed(text) || {};
    put(element, "overflow", stash.overflow);
    put(element, "overflow-x", stash.overflowX);
    put(element, "overflow-y", stash.overflowY);
    element.removeAttribute("data-quillora-overflow-stash");
  });

  // 11. Lazy loading as the page had it, where the page has not taken over.
  each("data-quillora-eager-stash", function (element, text) {
    var stash = parsed(text);
    if (stash && stash.was && stash.set) {
      for (var name in stash.set) putBack(element, name, stash.was[name], stash.set[name]);
    }
    element.removeAttribute("data-quillora-eager-stash");
  });

  // 12. Motion as it was.
  each("data-quillora-motion-stash", function (element, text) {
    var stash = parsed(text) || {};
    if (element.tagName === "VIDEO") {
      try { element.currentTime = stash.currentTime || 0; } catch (e) {}
      if (stash.wasPlaying) {
        try { var playing = element.play(); if (playing && playing.catch) playing.catch(function () {}); } catch (e) {}
      }
    } else if (!pageChanged(element, "src") && !pageChanged(element, "srcset")) {
      if (stash.srcset) element.setAttribute("srcset", stash.srcset);
      else element.removeAttribute("srcset");
      element.setAttribute("src", stash.src || "");
    }
    element.removeAttribute("data-quillora-motion-stash");
  });
  return true;
})()
