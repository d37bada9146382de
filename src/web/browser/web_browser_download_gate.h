#pragma once

#include <QUrl>

class QWebEngineDownloadRequest;

// Where every download a browser page starts ends: refused at once, so that no download ever
// writes a file. Silent towards the user; logged.
class WebBrowserDownloadGate {
 public:
  static void adopt(QWebEngineDownloadRequest* download, const QUrl& sourceURL);
};
