(function() {
  var maxBlocks = 40;
  var minEdge = 8;
  var scrollY = window.scrollY || 0;
  var scrollX = window.scrollX || 0;
  var attribute = 'data-quillora-section-id';
  var nextIndex = document.querySelectorAll('[' + attribute + ']').length;
  var chrome = [], landmarks = [], flow = [];
  var viewportWidth = window.innerWidth, viewportHeight = window.innerHeight;
  function positioning(element) {
    try {
      var position = getComputedStyle(element).position;
      return position === 'fixed' || position === 'sticky' ? position : 'flow';
    } catch (e) {
      return 'flow';
    }
  }
  function enter(bucket, element) {
    if (bucket.indexOf(element) >= 0) return;
    var box = element.getBoundingClientRect();
    if (box.width < minEdge || box.height < minEdge) return;
    if (!(box.bottom > 0 && box.right > 0 && box.top < viewportHeight && box.left < viewportWidth)) return;
    bucket.push(element);
  }
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var element = all[i];
    var place = positioning(element);
    var tag = element.tagName;
    if (place !== 'flow') enter(chrome, element);
    else if (tag === 'HEADER' || tag === 'FOOTER' || tag === 'NAV') enter(landmarks, element);
    else if (tag === 'SECTION' || tag === 'ARTICLE' || tag === 'H1' || tag === 'H2') enter(flow, element);
  }
  var chosen = chrome.concat(landmarks, flow).slice(0, maxBlocks);
  var sections = [];
  for (var k = 0; k < chosen.length; k++) {
    var block = chosen[k];
    var id = block.getAttribute(attribute);
    if (!id) {
      id = 's' + nextIndex + '-' + Math.floor(Math.random() * 1000000);
      nextIndex += 1;
      block.setAttribute(attribute, id);
    }
    var rect = block.getBoundingClientRect();
    sections.push({
      id: id,
      tag: block.tagName.toLowerCase(),
      x: rect.left + scrollX,
      y: rect.top + scrollY,
      width: rect.width,
      height: rect.height,
      viewportTop: rect.top,
      positioning: positioning(block)
    });
  }
  return { scrollY: scrollY, sections: sections };
})()
