#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QAbstractButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

// Settings over a scratch domain (with the given values stored first) and a recording manager,
// for the card views.
struct CardViewRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> manager;

  explicit CardViewRig(const QVariantMap& stored = {}) {
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) defaults->set(it.key(), it.value());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    manager = std::make_unique<RecordingManager>(center);
  }
};

// The visible buttons under `root` whose object name starts with `prefix`, in layout order
// (top to bottom, then left to right), by the text they show.
inline QStringList visibleOptionLabels(const QWidget* root, const QString& prefix) {
  QList<QAbstractButton*> buttons;
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
    if (button->objectName().startsWith(prefix) && !button->isHidden()) buttons << button;
  std::sort(buttons.begin(), buttons.end(), [root](QAbstractButton* a, QAbstractButton* b) {
    const QPoint pa = a->mapTo(root, QPoint()), pb = b->mapTo(root, QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  QStringList labels;
  for (QAbstractButton* button : buttons) labels << button->text();
  return labels;
}

// The buttons under `root` named `prefix` + something that are currently selected.
template <typename Button>
QStringList selectedOptionNames(const QWidget* root, const QString& prefix) {
  QStringList names;
  for (Button* button : root->findChildren<Button*>())
    if (button->objectName().startsWith(prefix) && button->isSelected()) names << button->objectName().mid(prefix.size());
  return names;
}
