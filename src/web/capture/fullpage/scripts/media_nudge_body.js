;
  for (var i = 0; i < ids.length; i++) {
    try {
      var el = document.querySelector('[data-quillora-media-id="' + String(ids[i]).replace(/["\\]/g, "\\$&") + '"]');
      if (!el || el.tagName !== "VIDEO" || !(el.readyState < 2) || !el.muted) continue;
      if (el.hasAttribute("data-quillora-video-nudged")) continue;
      el.setAttribute("data-quillora-video-nudged", "");
      var played = el.play();
      if (played && typeof played.then === "function") {
        played.then(function (video) { return function () { try { video.pause(); } catch (e) {} }; }(el), function () {});
      }
    } catch (e) {}
  }
  return null;
})()
