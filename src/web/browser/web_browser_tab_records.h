#pragma once

#include "web/browser/browser_url_rules.h"
#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/browser/web_browser_tab_record_set.h"
#include "web/browser/web_capture_error.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QWebEngineHistory>
#include <optional>

// What the capture and recording browsers' tab engines do alike to their tab records (see
// WebBrowserTabRecordSet), where the record's view is needed in full.
namespace WebBrowserTabRecords {

// A view that leaves its tab: it no longer reports to the tab, stops and goes on a later turn.
inline void detachWebView(WebBrowserDropBlockingWebView* view) {
  if (!view) return;
  view->tabPage()->setNavigationDelegate(nullptr);
  view->stop();
  view->deleteLater();
}

template <class TabRecords>
WebBrowserDropBlockingWebView* webView(const TabRecords& records, const QUuid& tabID) {
  auto it = records.constFind(tabID);
  return it == records.constEnd() ? nullptr : it->webView.data();
}

// Loads `url` in the tab's view and makes it the tab's address, then runs `loaded`. An address
// that is not browsable (named in `errorFormat`) or a tab not held is an error.
template <class TabRecords, class Loaded>
std::optional<WebCaptureError> load(TabRecords& records, const QUrl& url, const QUuid& tabID,
                                    QUrl::FormattingOptions errorFormat, Loaded loaded) {
  if (!isBrowsableURL(url)) return WebCaptureError::invalidURL(url.toString(errorFormat));
  auto it = records.find(tabID);
  if (it == records.end()) return WebCaptureError::tabNotFound(tabID);
  // The page stops a load that shows no document within 60 s.
  if (it->webView) it->webView->tabPage()->loadAddress(url);
  it->tab.url = url;
  loaded();
  return std::nullopt;
}

template <class TabRecords>
std::optional<WebCaptureError> reload(TabRecords& records, const QUuid& tabID) {
  auto it = records.find(tabID);
  if (it == records.end()) return WebCaptureError::tabNotFound(tabID);
  if (it->webView) it->webView->reload();
  return std::nullopt;
}

// Drops the tab's record, its view and its navigation handler; whether there was one.
template <class TabRecords>
bool close(TabRecords& records, QList<QUuid>& order, const QUuid& tabID) {
  auto it = records.find(tabID);
  if (it == records.end()) return false;
  const auto record = *it;
  records.erase(it);
  detachWebView(record.webView);
  if (record.navigationHandler) record.navigationHandler->deleteLater();
  order.removeAll(tabID);
  return true;
}

// Back, forward and loading from the view; for a tab that is not blank, the view's address and
// title, or the tab's where the view has none yet. A blank tab is titled "New Tab".
template <class State, class Record>
State navigationState(const Record& record, bool isBlank, const QUrl& tabURL) {
  State state;
  WebBrowserDropBlockingWebView* view = record.webView;
  if (view) {
    state.canGoBack = view->history()->canGoBack();
    state.canGoForward = view->history()->canGoForward();
  }
  state.isLoading = record.isLoading || (view && view->page()->isLoading());
  if (isBlank) {
    state.title = newTabTitle();
    return state;
  }
  // While a load is under way the address is where it goes, not the page still shown.
  const QUrl loadingURL = view && state.isLoading ? view->tabPage()->loadingURL() : QUrl();
  const QUrl viewURL = view ? view->url() : QUrl();
  state.url = !loadingURL.isEmpty() ? loadingURL : viewURL.isEmpty() ? tabURL : viewURL;
  const QString viewTitle = view ? view->title() : QString();
  state.title = viewTitle.isEmpty() ? record.tab.title : viewTitle;
  return state;
}

}  // namespace WebBrowserTabRecords
