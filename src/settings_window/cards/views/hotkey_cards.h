#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cards/shortcut_card_rows.h"

#include <QList>
#include <QWidget>
#include <optional>

class AppSettings;
class CustomHotkeyRow;
class HotkeyManager;
class ModernGroupBox;
class Scheduler;
class SettingsPopoutIneligibleMessage;

// A shortcut card: a group box of CustomHotkeyRow rows for the actions the settings call for, or,
// when the card does not apply, nothing in the settings window and its message in a window of
// its own. Rebuilt (on a later turn, never under a row's own signal) whenever what it would show
// changes: a setting, the hot-key table, the parked cards or its host.
class SettingsPopoutHotkeysCard : public QWidget {
  Q_OBJECT
 public:
  SettingsPopoutHotkeysCard(SettingsPopoutCardID id, AppSettings& settings, HotkeyManager& manager,
                            Scheduler& scheduler, QWidget* parent = nullptr);
  ~SettingsPopoutHotkeysCard() override;

  SettingsPopoutCardID cardID() const { return m_id; }
  // Null while the card is unavailable.
  ModernGroupBox* groupBox() const { return m_box; }
  SettingsPopoutIneligibleMessage* ineligibleMessage() const { return m_message; }
  const QList<CustomHotkeyRow*>& rows() const { return m_rows; }
  QStringList rowTitles() const;
  void setHighlightedScrollTarget(const std::optional<QString>& target);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Built;
  Built current() const;
  void scheduleRefresh();
  void refresh();

  SettingsPopoutCardID m_id;
  AppSettings& m_settings;
  HotkeyManager& m_manager;
  Scheduler& m_scheduler;
  ModernGroupBox* m_box = nullptr;
  SettingsPopoutIneligibleMessage* m_message = nullptr;
  QWidget* m_shown = nullptr;
  QList<CustomHotkeyRow*> m_rows;
  QList<ShortcutCardRow> m_builtRows;
  QString m_builtState;
  std::optional<QString> m_highlighted;
  bool m_refreshScheduled = false;
  quint64 m_parkedObserver = 0;
};

class SettingsPopoutScreenshotShortcutsCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutScreenshotShortcutsCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                        QWidget* parent = nullptr);
};

class SettingsPopoutMultiDisplayCaptureHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutMultiDisplayCaptureHotkeysCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                               QWidget* parent = nullptr);
};

class SettingsPopoutRecordingHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutRecordingHotkeysCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                     QWidget* parent = nullptr);
};

class SettingsPopoutCameraHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutCameraHotkeysCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                  QWidget* parent = nullptr);
};

class SettingsPopoutGeneralHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutGeneralHotkeysCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                   QWidget* parent = nullptr);
};

class SettingsPopoutMagnifierHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutMagnifierHotkeysCard(AppSettings& settings, HotkeyManager& manager, Scheduler& scheduler,
                                     QWidget* parent = nullptr);
};
