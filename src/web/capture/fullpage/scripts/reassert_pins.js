(function () {
  if (typeof window.__quilloraReassertCapturePins === "function") window.__quilloraReassertCapturePins();
  return true;
})()
