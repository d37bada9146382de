#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/tabs/pages/quit_protection_status.h"
#include "ui/theme/views/modern_group_box.h"

#include <QHash>
#include <QWidget>
#include <optional>

class AppSettings;
class QCheckBox;
class QuitProtectionToggleRow;
class RecordingManager;
class SettingsText;
class ToggleRow;

// The live outcome of the quit check: a capsule ("Quit Protection: On", "…: Blocking quit",
// "…: Off") and, while blocking, the first reason. Asked again whenever the recording manager or
// a quit-protection setting changes.
class QuitProtectionStatusBadgeRow : public QWidget {
  Q_OBJECT
 public:
  QuitProtectionStatusBadgeRow(AppSettings& settings, RecordingManager& recording, QWidget* parent = nullptr);
  const QuitProtectionBadge& badge() const { return m_badge; }
  QString labelText() const;
  QString reasonText() const;
  void refresh();

 protected:
  bool event(QEvent* event) override;

 private:
  AppSettings& m_settings;
  RecordingManager& m_recording;
  QuitProtectionBadge m_badge;
  QWidget* m_capsule;
  SettingsText* m_reason;
};

// The windows silent settings quit protection is limited to: a checkbox per window of the
// catalogue, in its groups; a change assigns the whole new selection.
class SilentSettingsQuitWindowAllowlist : public QWidget {
  Q_OBJECT
 public:
  explicit SilentSettingsQuitWindowAllowlist(AppSettings& settings, QWidget* parent = nullptr);
  QCheckBox* checkBox(const QString& persistedID) const { return m_boxes.value(persistedID); }
  int groupCount() const { return m_groupCount; }
  int rowCount() const { return int(m_boxes.size()); }
  void refresh();

 private:
  AppSettings& m_settings;
  SettingsText* m_emptyNote;
  QHash<QString, QCheckBox*> m_boxes;
  int m_groupCount = 0;
};

// The "Quit Protection" section: the badge, the guide, the protection switch (turning it off
// asks first), silent settings quit protection with "All Windows" and the allowlist, and the
// notice while protection is off.
class NotificationsTabQuitProtectionSection : public ModernGroupBox {
  Q_OBJECT
 public:
  NotificationsTabQuitProtectionSection(AppSettings& settings, RecordingManager& recording,
                                        std::optional<SettingsPopoutCardID> popoutCardID, QWidget* parent = nullptr);

  QuitProtectionStatusBadgeRow* badgeRow() const { return m_badge; }
  QuitProtectionToggleRow* enableRow() const { return m_enable; }
  ToggleRow* silentRow() const { return m_silent; }
  ToggleRow* allWindowsRow() const { return m_allWindows; }
  SilentSettingsQuitWindowAllowlist* allowlist() const { return m_allowlist; }
  QWidget* offNotice() const { return m_notice; }
  QString offNoticeText() const;

 private:
  void refresh();

  AppSettings& m_settings;
  QuitProtectionStatusBadgeRow* m_badge;
  QuitProtectionToggleRow* m_enable;
  ToggleRow* m_silent;
  ToggleRow* m_allWindows;
  SilentSettingsQuitWindowAllowlist* m_allowlist;
  QWidget* m_notice;
  SettingsText* m_noticeText;
};
