(function () {
  try {
    if (typeof document.getAnimations !== "function") return 0;
    var animations = document.getAnimations();
    var running = 0;
    for (var i = 0; i < animations.length; i++) {
      if (animations[i].playState === "running") running++;
    }
    return running;
  } catch (e) {
    return 0;
  }
})()
