#include "platform/web/website_data_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>

namespace {

const QString kWebsiteDataRemovedTitle = QStringLiteral("quillora-website-data-removed");

// Runs in the origin's own page; reports through the title so that no bridge is needed.
const char kRemoveStorageScript[] = R"JS(
(async function () {
  try { localStorage.clear(); } catch (e) {}
  try { sessionStorage.clear(); } catch (e) {}
  try {
    if (window.indexedDB && indexedDB.databases) {
      const dbs = await indexedDB.databases();
      await Promise.all(dbs.map(function (db) {
        return new Promise(function (done) {
          const request = indexedDB.deleteDatabase(db.name);
          request.onsuccess = request.onerror = request.onblocked = function () { done(); };
        });
      }));
    }
  } catch (e) {}
  try {
    if (window.caches) {
      const keys = await caches.keys();
      await Promise.all(keys.map(function (key) { return caches.delete(key); }));
    }
  } catch (e) {}
  try {
    if (navigator.serviceWorker) {
      const registrations = await navigator.serviceWorker.getRegistrations();
      await Promise.all(registrations.map(function (r) { return r.unregister(); }));
    }
  } catch (e) {}
  document.title = "%1";
})();
)JS";

// Joins the pages of one removal: the completion runs once, when the last page reports or the
// bound runs out. The hidden pages live on past the bound until each has finished (or a much
// later bound): a slow page that is torn down mid-way would leave the data it was removing.
class WebsiteDataRemoval final : public QObject {
 public:
  WebsiteDataRemoval(int pages, std::function<void()> completion)
      : QObject(QCoreApplication::instance()), m_remaining(pages), m_completion(std::move(completion)) {}

  void pageDone() {
    if (--m_remaining > 0) return;
    complete();
    deleteLater();  // takes the hidden pages with it
  }
  void complete() {
    if (!m_completion) return;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    completion();
  }

 private:
  int m_remaining;
  std::function<void()> m_completion;
};

}  // namespace

namespace WebsiteDataStore {

QWebEngineProfile* profile(const QString& name) {
  static QMutex mutex;
  static QHash<QString, QWebEngineProfile*> profiles;
  QMutexLocker lock(&mutex);
  if (QWebEngineProfile* existing = profiles.value(name)) return existing;
  auto* created = new QWebEngineProfile(QCoreApplication::instance());  // off the record
  created->setObjectName(name);
  created->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  created->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profiles.insert(name, created);
  return created;
}

void removeWebsiteData(const QList<QWebEngineProfile*>& profiles, const QList<QUrl>& origins,
                       std::function<void()> completion, int timeoutMs, Scheduler& scheduler) {
  QList<QWebEngineProfile*> live;
  for (QWebEngineProfile* p : profiles)
    if (p) live.append(p);
  if (live.isEmpty() || origins.isEmpty()) {
    for (QWebEngineProfile* p : live) {
      p->cookieStore()->deleteAllCookies();
      p->clearHttpCache();
    }
    scheduler.async(std::move(completion));
    return;
  }
  auto* removal = new WebsiteDataRemoval(int(live.size() * origins.size()), std::move(completion));
  QPointer<WebsiteDataRemoval> guard(removal);
  scheduler.after(timeoutMs, [guard] {
    if (guard) guard->complete();
  }, removal);
  scheduler.after(timeoutMs * 6, [guard] {
    if (guard) guard->deleteLater();
  }, removal);
  const QString html = QStringLiteral("<!doctype html><html><head><script>%1</script></head><body></body></html>")
                           .arg(QString::fromLatin1(kRemoveStorageScript).arg(kWebsiteDataRemovedTitle));
  for (QWebEngineProfile* p : live) {
    p->cookieStore()->deleteAllCookies();
    p->clearHttpCache();
    for (const QUrl& origin : origins) {
      auto* page = new QWebEnginePage(p, removal);
      auto reported = std::make_shared<bool>(false);
      auto report = [guard, reported] {
        if (*reported) return;
        *reported = true;
        if (guard) guard->pageDone();
      };
      QObject::connect(page, &QWebEnginePage::titleChanged, removal, [report](const QString& title) {
        if (title == kWebsiteDataRemovedTitle) report();
      });
      // A page that cannot load its markup has nothing more to report.
      QObject::connect(page, &QWebEnginePage::loadFinished, removal, [report](bool ok) {
        if (!ok) report();
      });
      QUrl base = origin;
      base.setPath(QStringLiteral("/"));
      page->setHtml(html, base);
    }
  }
}

}  // namespace WebsiteDataStore
