#pragma once

#include "platform/desktop/running_applications.h"

#include <QList>
#include <QObject>
#include <functional>

// The running applications an exclusion list can name: those with an identifier, a regular
// taskbar presence and a name that are not system components, in name order. Each editor and
// each removal window owns its own model; its list is as old as its last loadAvailableApps().
class ExclusionModel : public QObject {
  Q_OBJECT
 public:
  // Where the running applications come from; called off the interface thread.
  using Source = std::function<QList<RunningApplication>()>;
  // Whether an identifier names a system component (an installed entry saying NoDisplay=true).
  using SystemComponentTest = std::function<bool(const QString& bundleID)>;

  explicit ExclusionModel(QObject* parent = nullptr);
  ExclusionModel(Source source, SystemComponentTest isSystemComponent, QObject* parent = nullptr);

  const QList<RunningApplication>& availableApps() const { return m_availableApps; }

  // Reads the running applications on a worker and replaces availableApps with the kept ones
  // (one availableAppsChanged, also when nothing changed). A newer call supersedes an older one
  // still reading. Also refreshes the installed-application index the lists name entries from.
  void loadAvailableApps();
  bool isLoading() const { return m_pending > 0; }

  // The candidate rule and order, on a list already read.
  static QList<RunningApplication> candidates(const QList<RunningApplication>& running,
                                              const SystemComponentTest& isSystemComponent);

 signals:
  void availableAppsChanged();

 private:
  void assign(quint64 generation, const QList<RunningApplication>& apps);

  Source m_source;
  SystemComponentTest m_isSystemComponent;
  QList<RunningApplication> m_availableApps;
  quint64 m_generation = 0;
  int m_pending = 0;
};
