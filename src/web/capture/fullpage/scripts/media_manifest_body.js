;
  var scrollY = window.scrollY || 0;
  var scrollX = window.scrollX || 0;
  var counter = 0;
  var entries = [];
  function push(el, kind) {
    var box = el.getBoundingClientRect();
    if (!(box.width > 0) || !(box.height > 0)) return;
    var id = el.getAttribute("data-quillora-media-id");
    if (!id) {
      id = "m" + counter + "-" + Math.floor(Math.random() * 1000000);
      counter += 1;
      el.setAttribute("data-quillora-media-id", id);
    }
    entries.push({ id: id, kind: kind, x: box.left + scrollX, y: box.top + scrollY,
                   width: box.width, height: box.height, isLoaded: quilloraIsMediaLoaded(id) });
  }
  var images = document.getElementsByTagName("img");
  for (var i = 0; i < images.length; i++) {
    if (images[i].currentSrc || images[i].getAttribute("src")) push(images[i], "img");
  }
  var videos = document.getElementsByTagName("video");
  for (var v = 0; v < videos.length; v++) {
    var video = videos[v];
    if (video.currentSrc || video.getAttribute("src") || video.getAttribute("poster")) push(video, "video");
  }
  var canvases = document.getElementsByTagName("canvas");
  for (var c = 0; c < canvases.length; c++) push(canvases[c], "canvas");
  var everything = document.querySelectorAll("*");
  for (var k = 0; k < everything.length; k++) {
    var el = everything[k];
    if (el.tagName === "IMG" || el.tagName === "VIDEO" || el.tagName === "CANVAS") continue;
    var box = el.getBoundingClientRect();
    if (box.width < minBgSize || box.height < minBgSize) continue;
    var url = quilloraBackgroundImageURL(el);
    if (!url || url.indexOf("data:") === 0) continue;
    push(el, "bg-image");
  }
  return entries;
})()
