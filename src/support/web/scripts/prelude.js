var quilloraOrigin = @ORIGIN@;
var quilloraChatPanelSelector = "div.fixed.right-5.z-50.flex-col";
var quilloraHosts = @HOSTS@;
function quilloraPost(name, body) {
  try {
    if (typeof window.__quilloraPost === "function") window.__quilloraPost(name, body);
  } catch (e) {}
}
function quilloraNormalizedPath(path) {
  if (!path) return "/";
  path = String(path);
  if (path.length > 1 && path.charAt(path.length - 1) === "/") return path.slice(0, -1);
  return path;
}
function quilloraIsAuthPath(path) {
  path = quilloraNormalizedPath(path);
  return path === "/login" || path === "/signup" || path === "/account-recovery";
}
function quilloraAuthDestination(label) {
  var text = String(label || "").replace(/\s+/g, " ").trim().toLowerCase();
  if (text === "log in" || text === "sign in") return "/login";
  if (text === "create account" || text === "create an account" || text === "sign up") return "/signup";
  return "";
}
function quilloraAllowed(url) {
  try {
    var parsed = new URL(String(url), location.href);
    return parsed.protocol === "https:" && quilloraHosts.indexOf(parsed.hostname.toLowerCase()) >= 0;
  } catch (e) {
    return false;
  }
}
function quilloraControlLabel(node) {
  if (!node) return "";
  var text = node.innerText || node.textContent || (node.getAttribute && node.getAttribute("aria-label")) || "";
  return String(text).replace(/\s+/g, " ").trim();
}
function quilloraOpenAuthControl(event) {
  var link = null;
  for (var node = event.target; node && node !== document; node = node.parentNode) {
    if (node.nodeType !== 1) continue;
    var tag = node.tagName;
    if (!link && tag === "A") link = node;
    var control = tag === "A" || (tag === "BUTTON" && !node.closest("form")) || node.getAttribute("role") === "button";
    if (!control) continue;
    var destination = quilloraAuthDestination(quilloraControlLabel(node));
    if (!destination) continue;
    event.preventDefault();
    event.stopPropagation();
    var search = "";
    var hash = "";
    if (link) {
      try {
        var own = new URL(link.getAttribute("href") || "", location.href);
        if (quilloraNormalizedPath(own.pathname) === destination) {
          search = own.search;
          hash = own.hash;
        }
      } catch (e) {}
    }
    if (!search) search = "?redirect=" + encodeURIComponent((location.pathname || "/") + location.search);
    location.href = quilloraOrigin + destination + search + hash;
    return true;
  }
  if (!link) return false;
  var href = link.getAttribute("href");
  if (!href || href.charAt(0) === "#") return false;
  try {
    var resolved = new URL(href, location.href);
    var path = quilloraNormalizedPath(resolved.pathname);
    if (!quilloraIsAuthPath(path)) return false;
    event.preventDefault();
    event.stopPropagation();
    location.href = quilloraOrigin + path + resolved.search + resolved.hash;
    return true;
  } catch (e) {
    return false;
  }
}
