(function () {
  if (window.__quilloraLiveChatLock) return;
  window.__quilloraLiveChatLock = true;
@PRELUDE@

  function isHome() {
    return quilloraNormalizedPath(location.pathname) === "/";
  }
  function staysInChat(url) {
    if (!quilloraAllowed(url)) return false;
    try {
      var path = quilloraNormalizedPath(new URL(String(url), location.href).pathname);
      return path === "/" || quilloraIsAuthPath(path);
    } catch (e) {
      return false;
    }
  }
  function confine() {
    if (isHome() || quilloraIsAuthPath(location.pathname)) return false;
    location.replace(quilloraOrigin + "/");
    return true;
  }

  document.addEventListener("click", function (event) {
    if (quilloraOpenAuthControl(event)) return;
    var node = event.target;
    while (node && node.nodeType !== 1) node = node.parentNode;
    var link = node && node.closest ? node.closest("a") : null;
    if (!link) return;
    var href = link.getAttribute("href");
    if (!href || href.charAt(0) === "#") return;
    if (!staysInChat(link.href)) {
      event.preventDefault();
      event.stopPropagation();
      quilloraPost("quilloraBlockedLink", "blocked");
    }
  }, true);

  var lastOpen = 0;
  function mark() {
    var panel = document.querySelector(quilloraChatPanelSelector);
    if (panel) panel.setAttribute("data-quillora-live-chat", "panel");
    var opener = document.querySelector('[aria-label="Open Live Chat with Quillora Support"]');
    if (!opener) return;
    opener.setAttribute("data-quillora-live-chat", "open");
    var now = Date.now();
    if (now - lastOpen < 600) return;
    lastOpen = now;
    try {
      opener.click();
    } catch (e) {}
  }

  var style = document.createElement("style");
  style.textContent = [
    "html, body { overflow: hidden !important; }",
    "body * { visibility: hidden !important; pointer-events: none !important; }",
    "[data-quillora-live-chat], [data-quillora-live-chat] * { visibility: visible !important; pointer-events: auto !important; }",
    "[data-quillora-live-chat='panel'] { position: fixed !important; inset: 0 !important; width: 100% !important; " +
        "max-width: none !important; height: 100% !important; max-height: none !important; border-radius: 0 !important; }"
  ].join("\n");

  function arm() {
    quilloraPost("quilloraAccountLocation", quilloraNormalizedPath(location.pathname));
    if (confine()) return;
    var root = document.documentElement;
    if (!root) return;
    if (!isHome()) {
      if (style.parentNode) style.parentNode.removeChild(style);
      return;
    }
    if (style.parentNode !== root) root.appendChild(style);
    mark();
    if (!window.__quilloraLiveChatObserver) {
      var observer = new MutationObserver(function () {
        mark();
      });
      observer.observe(root, { childList: true, subtree: true });
      window.__quilloraLiveChatObserver = observer;
    }
  }

  ["pushState", "replaceState"].forEach(function (name) {
    var original = history[name];
    history[name] = function (state, title, url) {
      var given = arguments.length > 2 && url !== undefined && url !== null;
      var address = given ? (url && typeof url.href === "string" ? url.href : String(url)) : location.href;
      if (!staysInChat(address)) return undefined;
      var result = original.apply(history, arguments);
      arm();
      return result;
    };
  });
  window.addEventListener("popstate", arm);
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", arm);
  arm();
})();
