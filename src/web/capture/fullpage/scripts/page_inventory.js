(function () {
  var doc = document.documentElement;
  var body = document.body;
  // pageYOffset, not scrollY: what older pages still override when they fake scrolling.
  var scrollY = window.pageYOffset || (doc ? doc.scrollTop : 0) || 0;
  var pageWidth = Math.max(doc ? doc.scrollWidth : 0, body ? body.scrollWidth : 0);
  var pageHeight = Math.max(doc ? doc.scrollHeight : 0, body ? body.scrollHeight : 0);
  var buttons = document.querySelectorAll('button, [role="button"], input[type="button"], input[type="submit"]');
  var images = document.querySelectorAll('img, picture, svg, video');
  var blocks = document.querySelectorAll('h1, h2, h3, section, article, button, img');
  var parts = [];
  var count = Math.min(blocks.length, 80);
  for (var i = 0; i < count; i++) {
    var rect = blocks[i].getBoundingClientRect();
    parts.push(blocks[i].tagName + "@" + Math.round(rect.top + scrollY) + "x" + Math.round(rect.height) + "x" +
               Math.round(rect.width));
  }
  return {
    pageWidth: pageWidth,
    pageHeight: pageHeight,
    buttonCount: buttons.length,
    imageCount: images.length,
    layoutSignature: parts.join("|")
  };
})()
