(function () {
  if (window.__quilloraGetHelpLock) return;
  window.__quilloraGetHelpLock = true;
@PRELUDE@
  var preserveChallenge = @PRESERVE_CHALLENGE@;
  var notifyAccount = @NOTIFY_ACCOUNT@;
  var browsePublic = @BROWSE_PUBLIC@;
  var websiteAuth = @WEBSITE_AUTH@;
  var formPath = @FORM_PATH@;
  var extraPaths = @EXTRA_PATHS@;

  var rememberedChallenge = "";
  var rememberedState = "";
  var style = document.createElement("style");
  style.textContent = 'button[aria-label="Open Live Chat with Quillora Support"] { display: none !important; }\n' +
      quilloraChatPanelSelector + " { display: none !important; }";

  function pathAllowed(path) {
    var normalized = quilloraNormalizedPath(path);
    if (quilloraIsAuthPath(normalized)) return true;
    if (formPath && normalized === quilloraNormalizedPath(formPath)) return true;
    for (var i = 0; i < extraPaths.length; i++) {
      if (normalized === quilloraNormalizedPath(extraPaths[i])) return true;
    }
    return false;
  }
  function applyMask() {
    if (browsePublic || (websiteAuth && quilloraIsAuthPath(location.pathname))) {
      if (style.parentNode) style.parentNode.removeChild(style);
      return;
    }
    var root = document.documentElement;
    if (root && style.parentNode !== root) root.appendChild(style);
  }
  function confineToForm() {
    if (!websiteAuth || browsePublic) return;
    if (!pathAllowed(location.pathname)) location.replace(quilloraOrigin + quilloraNormalizedPath(formPath));
  }
  function canNavigate(url) {
    if (!quilloraAllowed(url)) return false;
    if (!websiteAuth || browsePublic) return true;
    try {
      return pathAllowed(new URL(String(url), location.href).pathname);
    } catch (e) {
      return false;
    }
  }
  function notifyLocation() {
    if (notifyAccount) quilloraPost("quilloraAccountLocation", quilloraNormalizedPath(location.pathname));
  }
  function rememberSearch(search) {
    try {
      var params = new URLSearchParams(search || "");
      var challenge = params.get("code_challenge");
      var state = params.get("state");
      if (challenge) rememberedChallenge = challenge;
      if (state) rememberedState = state;
    } catch (e) {}
  }
  function withChallenge(url) {
    try {
      var text = typeof url === "string" ? url : (url && typeof url.href === "string" ? url.href : null);
      if (text === null || !quilloraAllowed(text)) return url;
      rememberSearch(location.search);
      var target = new URL(text, location.href);
      rememberSearch(target.search);
      var params = target.searchParams;
      var added = false;
      if (!params.get("code_challenge") && rememberedChallenge) {
        params.set("code_challenge", rememberedChallenge);
        added = true;
      }
      if (!params.get("state") && rememberedState) {
        params.set("state", rememberedState);
        added = true;
      }
      return added ? target.pathname + target.search + target.hash : url;
    } catch (e) {
      return url;
    }
  }

  if (preserveChallenge) rememberSearch(location.search);

  document.addEventListener("click", function (event) {
    if (websiteAuth && quilloraOpenAuthControl(event)) return;
    var node = event.target;
    while (node && node.nodeType !== 1) node = node.parentNode;
    var link = node && node.closest ? node.closest("a") : null;
    if (!link) return;
    var href = link.getAttribute("href");
    if (!href || href.charAt(0) === "#") return;
    if (!canNavigate(link.href)) {
      event.preventDefault();
      event.stopPropagation();
      quilloraPost("quilloraBlockedLink", "blocked");
    }
  }, true);

  ["pushState", "replaceState"].forEach(function (name) {
    var original = history[name];
    history[name] = function (state, title, url) {
      var given = arguments.length > 2 && url !== undefined && url !== null;
      var target = given && preserveChallenge ? withChallenge(url) : url;
      var address = given ? (target && typeof target.href === "string" ? target.href : String(target)) : location.href;
      if (!canNavigate(address)) return undefined;
      var result = given ? original.call(history, state, title, target) : original.apply(history, arguments);
      notifyLocation();
      applyMask();
      return result;
    };
  });

  window.addEventListener("popstate", function () {
    notifyLocation();
    applyMask();
    confineToForm();
  });

  function start() {
    confineToForm();
    applyMask();
    notifyLocation();
  }
  start();
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
})();
