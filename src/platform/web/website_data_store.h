#pragma once

#include "platform/foundation/scheduler.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

class QWebEngineProfile;

// Named web profiles whose cookies and storage stay in memory for the run (off the record),
// created on first use and kept for the process, and the removal of what they hold.
namespace WebsiteDataStore {

QWebEngineProfile* profile(const QString& name);

// Empties each profile: all cookies, the HTTP cache, and, through a hidden page per origin
// (loaded from local markup, no request), local and session storage, IndexedDB, cache storage
// and service workers. The pages come again, fresh, until none of a round finds anything left.
// `completion` runs once on the interface thread after that, or after `timeoutMs` at the latest
// (a page still working then goes on to the end). An empty list completes at once (queued).
void removeWebsiteData(const QList<QWebEngineProfile*>& profiles, const QList<QUrl>& origins,
                       std::function<void()> completion, int timeoutMs = 30000,
                       Scheduler& scheduler = Scheduler::main());

}  // namespace WebsiteDataStore
