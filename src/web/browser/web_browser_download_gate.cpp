#include "web/browser/web_browser_download_gate.h"

#include "platform/foundation/log.h"
#include "web/browser/browser_url_rules.h"

#include <QWebEngineDownloadRequest>

void WebBrowserDownloadGate::adopt(QWebEngineDownloadRequest* download, const QUrl& sourceURL) {
  if (!download) return;
  // A download from a browsable page gets no destination, one from anywhere else is cancelled
  // outright: with Qt WebEngine both mean cancelling it before it is ever accepted.
  const bool browsable = isBrowsableURL(sourceURL);
  download->cancel();
  qlog(browsable ? QStringLiteral("⬇️ WebBrowserDownloadGate: download abandoned without destination")
                 : QStringLiteral("⬇️ WebBrowserDownloadGate: download from a non-browsable source cancelled"));
}
