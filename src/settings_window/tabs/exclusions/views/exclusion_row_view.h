#pragma once

#include "capture_targets/app_info.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QPushButton;
class ExclusionAppIcon;
class SettingsText;

// One application of an exclusion editor: icon, name and an "Exclude" switch bound to whether
// the application is left out. The switch is enabled in every state.
class ExclusionRowView : public QWidget {
  Q_OBJECT
 public:
  ExclusionRowView(const AppInfo& appInfo, bool isExcluded, std::function<void(bool)> setExcluded,
                   QWidget* parent = nullptr);
  const AppInfo& appInfo() const { return m_appInfo; }
  QAbstractButton* excludeSwitch() const { return m_switch; }
  ExclusionAppIcon* iconView() const { return m_icon; }
  QString nameText() const;
  // Shows the bound value again (after the settings changed elsewhere).
  void setExcludedShown(bool isExcluded);

 private:
  void updateHelp();
  AppInfo m_appInfo;
  ExclusionAppIcon* m_icon = nullptr;
  SettingsText* m_name = nullptr;
  QAbstractButton* m_switch = nullptr;
};

// One application of a removal list: icon, name and a trash button, disabled (grey, half
// transparent) while a recording runs.
class RemoveApplicationRowView : public QWidget {
  Q_OBJECT
 public:
  RemoveApplicationRowView(const AppInfo& appInfo, bool isRecordingActive, std::function<void()> onRemove,
                           QWidget* parent = nullptr);
  const AppInfo& appInfo() const { return m_appInfo; }
  QPushButton* removeButton() const { return m_remove; }
  ExclusionAppIcon* iconView() const { return m_icon; }
  QString nameText() const;

 private:
  AppInfo m_appInfo;
  ExclusionAppIcon* m_icon = nullptr;
  SettingsText* m_name = nullptr;
  QPushButton* m_remove = nullptr;
};

// A removal list's content: the empty state when `apps` is empty, else their rows (disabled while
// a recording runs) in a scrolled list surface. `onRemove` gets the row's application.
QWidget* makeRemovalListContent(const QList<AppInfo>& apps, bool isRecordingActive,
                                const std::function<void(const AppInfo&)>& onRemove, QWidget* parent);
