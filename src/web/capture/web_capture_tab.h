#pragma once

#include "web/capture/fullpage/stitch/web_capture_tile_records.h"  // WebCapturePixelSize

#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// One tab of a web-capture browser. An empty url is a blank tab.
struct WebCaptureTab {
  QUuid id;
  QUrl url;
  QString title;
  bool isCapturing = false;

  bool operator==(const WebCaptureTab&) const = default;
};

// The page's document size in CSS pixels and its ready state ("unknown" when it reported none).
struct WebCaptureDocumentReadiness {
  double scrollWidth = 0;
  double scrollHeight = 0;
  QString readyState = QStringLiteral("unknown");
  bool operator==(const WebCaptureDocumentReadiness&) const = default;
};

struct WebCaptureNavigationState {
  bool canGoBack = false;
  bool canGoForward = false;
  bool isLoading = false;
  QUrl url;  // empty for a blank tab
  QString title;
  std::optional<QSizeF> documentSize;
  bool isDocumentReady = false;
  bool operator==(const WebCaptureNavigationState&) const = default;
};
