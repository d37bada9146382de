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

// Runs in the origin's own page; reports through the title, with how many local storage items
// the page found, so that no bridge is needed.
const char kRemoveStorageScript[] = R"JS(
(async function () {
  var found = 0;
  try { found = localStorage.length; localStorage.clear(); } catch (e) {}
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
  document.title = "%1:" + found;
})();
)JS";

// A hidden page of a new round may find items that a page of the round before did not see (on a
// busy machine a fresh page has been seen to find an origin's storage empty while the next one
// still read what an earlier page stored there; a clear of what looks empty removes nothing).
// Rounds go on until every page of one found its storage empty, this many at the most.
constexpr int kMaxRounds = 6;

// Joins the pages of one removal: the completion runs once, when a whole round of pages found
// nothing left, or when the bound runs out. The hidden pages live on past the bound until each has
// finished (or a much later bound): a slow page that is torn down mid-way would leave the data it
// was removing.
class WebsiteDataRemoval final : public QObject {
 public:
  WebsiteDataRemoval(QList<QWebEngineProfile*> profiles, QList<QUrl> origins, std::function<void()> completion)
      : QObject(QCoreApplication::instance()),
        m_profiles(std::move(profiles)),
        m_origins(std::move(origins)),
        m_completion(std::move(completion)) {}

  void startRound();
  void complete() {
    if (!m_completion) return;
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    completion();
  }

 private:
  void pageDone(int found) {
    m_foundThisRound = m_foundThisRound || found != 0;
    if (--m_remaining > 0) return;
    if (m_foundThisRound && m_rounds < kMaxRounds) {
      startRound();
      return;
    }
    complete();
    deleteLater();  // takes the hidden pages with it
  }

  const QList<QWebEngineProfile*> m_profiles;
  const QList<QUrl> m_origins;
  std::function<void()> m_completion;
  int m_remaining = 0;
  int m_rounds = 0;
  bool m_foundThisRound = false;
  QObject* m_round = nullptr;  // the pages of the round under way
};

void WebsiteDataRemoval::startRound() {
  ++m_rounds;
  m_foundThisRound = false;
  m_remaining = int(m_profiles.size() * m_origins.size());
  if (m_round) m_round->deleteLater();  // every page of it has finished
  m_round = new QObject(this);
  const QString html = QStringLiteral("<!doctype html><html><head><script>%1</script></head><body></body></html>")
                           .arg(QString::fromLatin1(kRemoveStorageScript).arg(kWebsiteDataRemovedTitle));
  QPointer<WebsiteDataRemoval> guard(this);
  for (QWebEngineProfile* p : m_profiles) {
    for (const QUrl& origin : m_origins) {
      auto* page = new QWebEnginePage(p, m_round);
      auto reported = std::make_shared<bool>(false);
      auto report = [guard, reported](int found) {
        if (*reported) return;
        *reported = true;
        if (guard) guard->pageDone(found);
      };
      const QString prefix = kWebsiteDataRemovedTitle + QLatin1Char(':');
      QObject::connect(page, &QWebEnginePage::titleChanged, m_round, [report, prefix](const QString& title) {
        if (title.startsWith(prefix)) report(title.mid(prefix.size()).toInt());
      });
      // A page that cannot load its markup has nothing more to report.
      QObject::connect(page, &QWebEnginePage::loadFinished, m_round, [report](bool ok) {
        if (!ok) report(0);
      });
      QUrl base = origin;
      base.setPath(QStringLiteral("/"));
      page->setHtml(html, base);
    }
  }
}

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
  auto* removal = new WebsiteDataRemoval(live, origins, std::move(completion));
  QPointer<WebsiteDataRemoval> guard(removal);
  scheduler.after(timeoutMs, [guard] {
    if (guard) guard->complete();
  }, removal);
  scheduler.after(timeoutMs * 6, [guard] {
    if (guard) guard->deleteLater();
  }, removal);
  for (QWebEngineProfile* p : live) {
    p->cookieStore()->deleteAllCookies();
    p->clearHttpCache();
  }
  removal->startRound();
}

}  // namespace WebsiteDataStore
