(function () {
  var doc = document.documentElement;
  var body = document.body;
  var scrollWidth = Math.max(doc ? doc.scrollWidth : 0, body ? body.scrollWidth : 0);
  var scrollHeight = Math.max(doc ? doc.scrollHeight : 0, body ? body.scrollHeight : 0);
  return {
    scrollY: window.scrollY || 0,
    maxScrollY: Math.max(0, scrollHeight - window.innerHeight),
    innerWidth: window.innerWidth || 0,
    innerHeight: window.innerHeight || 0,
    scrollWidth: scrollWidth,
    scrollHeight: scrollHeight,
    devicePixelRatio: window.devicePixelRatio || 1,
    readyState: document.readyState || "unknown"
  };
})()
