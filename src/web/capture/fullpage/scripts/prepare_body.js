  var EAGER_STASH = "data-quillora-eager-stash";
  var MOTION_STASH = "data-quillora-motion-stash";

  // What the page itself changes on the elements the capture changes (a lazy loader setting the
  // src it kept in data-src) is noted, so that the restore leaves it as the page wants it. The
  // records of the capture's own changes are dropped right after it makes them.
  var touched = window.__quilloraPageTouched || (window.__quilloraPageTouched = new WeakMap());
  function noteTouches(records) {
    for (var r = 0; r < records.length; r++) {
      var target = records[r].target;
      var names = touched.get(target);
      if (!names) touched.set(target, names = {});
      names[records[r].attributeName] = true;
    }
  }
  var watcher = window.__quilloraPageTouchWatcher;
  if (!watcher) {
    watcher = window.__quilloraPageTouchWatcher = new MutationObserver(noteTouches);
    watcher.observe(root, { subtree: true, attributes: true,
                            attributeFilter: ["src", "srcset", "loading", "decoding", "preload"] });
  }
  noteTouches(watcher.takeRecords());

  // 1. Lazy images and videos load now. The stash keeps what each attribute was and what the
  // capture set it to.
  var images = document.images;
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    if (image.hasAttribute(EAGER_STASH)) continue;
    var noted = {};
    var set = {};
    var change = function (name, value) {
      if (image.getAttribute(name) === value) return;
      noted[name] = image.getAttribute(name);
      set[name] = value;
      image.setAttribute(name, value);
    };
    change("loading", "eager");
    change("decoding", "sync");
    if (!image.hasAttribute("src")) {
      var lazySrcset = image.getAttribute("data-srcset") || image.getAttribute("data-lazy-srcset");
      if (lazySrcset) change("srcset", lazySrcset);
      var lazySrc = image.getAttribute("data-src") || image.getAttribute("data-lazy-src");
      if (lazySrc) change("src", lazySrc);
    }
    if (Object.keys(set).length) image.setAttribute(EAGER_STASH, JSON.stringify({ was: noted, set: set }));
  }
  var videos = document.getElementsByTagName("video");
  for (var v = 0; v < videos.length; v++) {
    var video = videos[v];
    if (video.hasAttribute(EAGER_STASH) || video.getAttribute("preload") === "auto") continue;
    video.setAttribute(EAGER_STASH, JSON.stringify({ was: { preload: video.getAttribute("preload") }, set: { preload: "auto" } }));
    video.setAttribute("preload", "auto");
    if (video.readyState < 2) { try { video.load(); } catch (e) {} }
  }

  // 2. The capture's style element.
  if (hideStickyHeaders || hideChatAndCookieOverlays || freezeMotion) {
    root.setAttribute("data-quillora-capturing", "");
    styleElement().textContent = ((hideStickyHeaders || hideChatAndCookieOverlays) ? hiddenRules : "") +
                                 (freezeMotion ? motionRules : "");
  }
  addStyleBlock(scrollbarRules);

  // 3. Motion stops: videos pause, animated images show a still frame, marquees stop.
  if (freezeMotion) {
    for (var pv = 0; pv < videos.length; pv++) {
      var playing = videos[pv];
      if (playing.hasAttribute(MOTION_STASH)) continue;
      playing.setAttribute(MOTION_STASH, JSON.stringify({
        type: "video", wasPlaying: !playing.paused, currentTime: playing.currentTime
      }));
      try { playing.pause(); } catch (e) {}
    }
    for (var ai = 0; ai < images.length; ai++) {
      var animated = images[ai];
      if (animated.hasAttribute(MOTION_STASH)) continue;
      var source = (animated.currentSrc || animated.getAttribute("src") || "").toLowerCase();
      if (!/\.(gif|apng)(\?.*)?$/.test(source)) continue;
      var width = animated.naturalWidth || animated.width;
      var height = animated.naturalHeight || animated.height;
      if (!(width > 0) || !(height > 0)) continue;
      var still;
      try {
        var canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        canvas.getContext("2d").drawImage(animated, 0, 0, width, height);
        still = canvas.toDataURL("image/png");
      } catch (e) {
        continue;
      }
      if (!still || still.indexOf("data:image/png") !== 0) continue;
      animated.setAttribute(MOTION_STASH, JSON.stringify({
        type: "img", src: animated.getAttribute("src") || "", srcset: animated.getAttribute("srcset") || ""
      }));
      animated.removeAttribute("srcset");
      animated.src = still;
    }
    var marquees = document.getElementsByTagName("marquee");
    for (var mq = 0; mq < marquees.length; mq++) { try { marquees[mq].stop(); } catch (e) {} }
  }

  // The capture's own changes are not the page's.
  watcher.takeRecords();

  // 4. Sticky and fixed chrome: pinned into the document when asked, floating widgets hidden.
  if (hideStickyHeaders) {
    if (!window.__quilloraReassertCapturePins) markHiddenAtRest();
    if (!pinStickyHeaders) noteOnScreenPlaces();
    var pins = pinStickyHeaders && root.scrollHeight > window.innerHeight;
    window.__quilloraReassertCapturePins = function () {
      hideScrollShown();
      if (pins) pinViewportChrome();
    };
    hideScrollShown();
    if (pins) pinViewportChrome();
    var everything = document.querySelectorAll("*");
    for (var w = 0; w < everything.length; w++) {
      var position = getComputedStyle(everything[w]).position;
      if (position === "fixed" && isViewportFixedWidget(position, everything[w].getBoundingClientRect())) {
        stashAndHide(everything[w]);
      }
    }
  }

  // 5. Chat launchers and consent banners stay hidden while the capture runs.
  {
    startOverlayHideEnforcement();
  }
})()
