#include "settings_window/tabs/exclusions/exclusion_model.h"

#include "capture_targets/installed_application_index.h"
#include "platform/capture/x11_window_list.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace {

QList<RunningApplication> readRunningForExclusions() {
  InstalledApplicationIndex::shared().refresh();
  return X11WindowList::read().applications;
}

bool isInstalledSystemComponent(const QString& bundleID) {
  const std::optional<DesktopEntry> entry = InstalledApplicationIndex::shared().entry(bundleID);
  return entry && entry->noDisplay;
}

}  // namespace

ExclusionModel::ExclusionModel(QObject* parent)
    : ExclusionModel(&readRunningForExclusions, &isInstalledSystemComponent, parent) {}

ExclusionModel::ExclusionModel(Source source, SystemComponentTest isSystemComponent, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_isSystemComponent(std::move(isSystemComponent)) {}

QList<RunningApplication> ExclusionModel::candidates(const QList<RunningApplication>& running,
                                                     const SystemComponentTest& isSystemComponent) {
  QList<RunningApplication> kept;
  for (const RunningApplication& app : running) {
    const QString id = app.bundleIdentifier.value_or(QString());
    if (id.isEmpty()) continue;
    if (app.activationPolicy != RunningApplication::ActivationPolicy::regular) continue;
    if (app.localizedName.isEmpty()) continue;
    if (isSystemComponent && isSystemComponent(id)) continue;
    kept << app;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto key = [](const RunningApplication& app) {
    return app.localizedName.isEmpty() ? app.bundleIdentifier.value_or(QString()) : app.localizedName;
  };
  std::stable_sort(kept.begin(), kept.end(), [&](const RunningApplication& a, const RunningApplication& b) {
    return collator.compare(key(a), key(b)) < 0;
  });
  return kept;
}

void ExclusionModel::loadAvailableApps() {
  const quint64 generation = ++m_generation;
  ++m_pending;
  QPointer<ExclusionModel> self(this);
  Source source = m_source;
  SystemComponentTest isSystem = m_isSystemComponent;
  QThreadPool::globalInstance()->start([self, generation, source, isSystem] {
    const QList<RunningApplication> apps = candidates(source ? source() : QList<RunningApplication>{}, isSystem);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, generation, apps] {
          if (self) self->assign(generation, apps);
        },
        Qt::QueuedConnection);
  });
}

void ExclusionModel::assign(quint64 generation, const QList<RunningApplication>& apps) {
  --m_pending;
  if (generation != m_generation) return;  // a newer read is on its way
  m_availableApps = apps;
  emit availableAppsChanged();
}
