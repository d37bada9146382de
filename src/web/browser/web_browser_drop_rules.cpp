#include "web/browser/web_browser_drop_rules.h"

#include "web/browser/browser_url_rules.h"

#include <QMimeData>

bool webBrowserDropHoldsFiles(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) return true;
  return false;
}

QUrl webBrowserDropAddress(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (!url.isLocalFile() && url.isValid() && !url.scheme().isEmpty()) return url;
  if (data.hasText()) {
    const QUrl url(data.text().trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) return url;
  }
  return {};
}

bool isWebBrowserDropAllowed(const QMimeData& data) {
  if (webBrowserDropHoldsFiles(data)) return false;
  const QUrl address = webBrowserDropAddress(data);
  return !address.isEmpty() && isBrowsableURL(address);
}
