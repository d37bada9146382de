#pragma once

#include "platform/foundation/service_slot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// What the support account needs of the web engine that shows the support pages: emptying the
// pages' website data and the browser user agent the pages send. The engine belongs to the
// support pages, which implement this and are installed at start-up; the account and the resident
// settings cards then never load the engine themselves. Interface thread only.
class SupportWebsiteEngine : public ServiceSlot<SupportWebsiteEngine> {
 public:
  virtual ~SupportWebsiteEngine() = default;

  // Empties the stores (SupportSiteRules' identifiers) for the given sites; `completion` runs
  // once on the interface thread when all are done.
  virtual void removeWebsiteData(const QStringList& storeIDs, const QList<QUrl>& sites,
                                 std::function<void()> completion) = 0;
  // The user agent of the support pages' store.
  virtual QString httpUserAgent() = 0;

  // The agent sent while no engine runs in this process (not started yet, or unable to run here).
  static QString fallbackUserAgent() { return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) Quillora"); }
};
