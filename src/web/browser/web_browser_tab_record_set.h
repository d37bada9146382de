#pragma once

#include "web/browser/browser_url_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace WebBrowserTabRecords {

inline QString newTabTitle() { return QStringLiteral("New Tab"); }

// A tab's address as the engines keep it: empty, absent or about:blank is the blank (home) page.
inline bool isBlankTabURL(const QUrl& url) { return isBlankPageURL(url); }
inline bool isBlankTabURL(const std::optional<QUrl>& url) { return !url || isBlankPageURL(*url); }

}  // namespace WebBrowserTabRecords

// The tabs of an in-application browser engine: a record per tab, kept by UUID, and the order the
// tabs show in. A record holds the `tab` (with its `url` and `title`), its `webView` and whether
// it `isLoading`. Every change is announced through onTabsChanged.
template <class Tab, class Record>
class WebBrowserTabRecordSet {
 public:
  // In display order.
  QList<Tab> tabs() const {
    QList<Tab> list;
    for (const QUuid& id : m_tabOrder) {
      auto it = m_records.constFind(id);
      if (it != m_records.constEnd()) list.append(it->tab);
    }
    return list;
  }

  std::optional<Tab> tab(const QUuid& tabID) const {
    auto it = m_records.constFind(tabID);
    if (it == m_records.constEnd()) return std::nullopt;
    return it->tab;
  }

  void setLoading(bool loading, const QUuid& tabID) {
    auto it = m_records.find(tabID);
    if (it == m_records.end()) return;
    it->isLoading = loading;
    tabsChanged();
  }

  // A navigation the tab's view committed: a blank tab keeps "New Tab"; any other takes the view's
  // address and title where it has them.
  void navigationCommitted(const QUuid& tabID) {
    auto it = m_records.find(tabID);
    if (it == m_records.end()) return;
    if (WebBrowserTabRecords::isBlankTabURL(it->tab.url)) {
      it->tab.title = WebBrowserTabRecords::newTabTitle();
    } else if (it->webView) {
      const QUrl viewURL = it->webView->url();
      if (!viewURL.isEmpty()) it->tab.url = viewURL;
      const QString title = it->webView->title();
      if (!title.isEmpty()) it->tab.title = title;
    }
    tabsChanged();
  }

  std::function<void()> onTabsChanged;

 protected:
  void tabsChanged() {
    if (onTabsChanged) onTabsChanged();
  }

  // A navigation the tab's view finished: a blank tab, or a view on a blank page, makes the tab
  // blank; any other takes the view's address and its title where it has one. The tab no longer
  // loads. Whether the tab exists.
  bool followFinishedNavigation(const QUuid& tabID) {
    auto it = m_records.find(tabID);
    if (it == m_records.end()) return false;
    const QUrl viewURL = it->webView ? it->webView->url() : QUrl();
    if (WebBrowserTabRecords::isBlankTabURL(it->tab.url) || isBlankPageURL(viewURL)) {
      it->tab.url = decltype(it->tab.url)();
      it->tab.title = WebBrowserTabRecords::newTabTitle();
    } else {
      it->tab.url = viewURL;
      const QString title = it->webView->title();
      if (!title.isEmpty()) it->tab.title = title;
    }
    tabsChanged();
    setLoading(false, tabID);
    return true;
  }

  QHash<QUuid, Record> m_records;
  QList<QUuid> m_tabOrder;
};
