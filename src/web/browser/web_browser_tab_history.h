#pragma once

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_capture_error.h"

#include <QUuid>
#include <QWebEngineHistory>
#include <optional>

// Back and forward in one tab of a browser engine whose records (a map from tab UUID) hold the
// tab's web view: a tab the engine does not hold is an error; the view moves only when its
// history can go that way, and otherwise nothing happens.
template <class TabRecords>
std::optional<WebCaptureError> stepTabHistory(TabRecords& records, const QUuid& tabID, bool forward) {
  auto it = records.find(tabID);
  if (it == records.end()) return WebCaptureError::tabNotFound(tabID);
  WebBrowserDropBlockingWebView* view = it->webView;
  if (!view) return std::nullopt;
  if (forward && view->history()->canGoForward()) view->forward();
  if (!forward && view->history()->canGoBack()) view->back();
  return std::nullopt;
}
