function quilloraBgProbe(id, url) {
    var probes = window.__quilloraBgProbes;
    if (!probes) { probes = {}; window.__quilloraBgProbes = probes; }
    var probe = probes[id];
    if (!probe) {
      probe = new Image();
      probe.src = url;
      probes[id] = probe;
    }
    return !!(probe.complete && probe.naturalWidth > 0);
  }
  function quilloraBackgroundImageURL(el) {
    try {
      var text = getComputedStyle(el).backgroundImage || "";
      var match = text.match(/url\((['"]?)(.*?)\1\)/);
      return match ? match[2] : "";
    } catch (e) {
      return "";
    }
  }
  function quilloraIsMediaLoaded(id) {
    var el = null;
    var tagged = document.querySelectorAll("[data-quillora-media-id]");
    for (var i = 0; i < tagged.length; i++) {
      if (tagged[i].getAttribute("data-quillora-media-id") === id) { el = tagged[i]; break; }
    }
    if (!el) return true;
    if (el.tagName === "IMG") return !!(el.complete && el.naturalWidth > 0);
    if (el.tagName === "VIDEO") return el.getAttribute("poster") ? true : el.readyState >= 2;
    if (el.tagName === "CANVAS") return true;
    var url = quilloraBackgroundImageURL(el);
    if (!url || url.indexOf("data:") === 0) return true;
    return quilloraBgProbe(id, url);
  }
