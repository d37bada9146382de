(function () {
  var innerWidth = window.innerWidth;
  var innerHeight = window.innerHeight;
  function visible(element) {
    var r = element.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth;
  }
  var pending = 0;
  var images = document.images;
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    var source = image.currentSrc || image.getAttribute("src") || "";
    if (source && visible(image) && (!image.complete || image.naturalWidth === 0)) pending++;
  }
  var videos = document.getElementsByTagName("video");
  for (var j = 0; j < videos.length; j++) {
    var video = videos[j];
    // A poster paints before the video's data arrives.
    if (video.getAttribute("poster")) continue;
    var videoSource = video.currentSrc || video.getAttribute("src") || "";
    if (videoSource && visible(video) && video.readyState < 2) pending++;
  }
  return pending;
})()
