#pragma once

#include "tools/floating_toolkit/floating_toolbar_model.h"
#include "tools/floating_toolkit/floating_toolkit_doors.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class FloatingToolkitButton;
class QHBoxLayout;
class QMenu;
class Scheduler;
class ToolkitScreenReaderPresenter;

// The floating toolkit's bar: the screenshot menu, the record button, the engine and target
// menus, the optional tool buttons, the guide, settings, tools hub, Settings Sections and collapse
// buttons, as FloatingToolbarModel lists them. It follows the settings and the recording state
// (rebuilt on a later turn, so that no menu is taken away while it is open); menu choices and the
// buttons that open windows run on a later turn too, so the click returns at once.
class FloatingToolbarContent : public QWidget {
  Q_OBJECT
 public:
  FloatingToolbarContent(AppSettings& settings, const FloatingToolkitDoors& doors, Scheduler& scheduler,
                         QWidget* parent = nullptr);

  // The recording state changed: redraw the record button and the screenshot menu.
  void recordingStateChanged();
  // Rebuilds now (tests; the bar itself rebuilds on a later turn).
  void rebuild();

  QList<FloatingToolbarModel::Item> shownItems() const { return m_items; }
  // The control shown for an item (the n-th of its kind); none for dividers and labels.
  FloatingToolkitButton* control(FloatingToolbarModel::Item item) const;

 private:
  void scheduleRebuild();
  void settingChanged(int id);
  QWidget* makeItem(FloatingToolbarModel::Item item);
  QWidget* makeDivider();
  FloatingToolkitButton* makeScreenshotMenu();
  FloatingToolkitButton* makeRecordButton();
  FloatingToolkitButton* makeEngineMenu();
  FloatingToolkitButton* makeTargetMenu();
  QWidget* makeAudioOnlyLabel();
  FloatingToolkitButton* makeIconButton(const QString& symbol, const QString& label, std::function<void()> action,
                                        bool deferred, double pointSize = 14);
  void later(std::function<void()> task);
  bool isRecording() const;

  AppSettings& m_settings;
  const FloatingToolkitDoors& m_doors;
  Scheduler& m_scheduler;
  QHBoxLayout* m_layout;
  QList<FloatingToolbarModel::Item> m_items;
  QList<QPair<FloatingToolbarModel::Item, QPointer<FloatingToolkitButton>>> m_controls;
  bool m_rebuildPending = false;
};
