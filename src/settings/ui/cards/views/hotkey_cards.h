#pragma once

#include "settings/ui/cards/settings_popout_card_id.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

class CustomHotkeyRow;
class HotkeyManager;
class ModernGroupBox;
class Scheduler;

// A hot-key settings card: a group box listing, as CustomHotkeyRow rows, the actions the Hot Keys
// search table files under the card (its scroll identity), with the table's titles and details.
class SettingsPopoutHotkeysCard : public QWidget {
  Q_OBJECT
 public:
  struct Look {
    QString title;
    QString icon;
    QColor color;
    QString cardScrollID;  // the search table's card column
    SettingsPopoutCardID cardID;
  };
  SettingsPopoutHotkeysCard(const Look& look, HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);

  ModernGroupBox* groupBox() const { return m_box; }
  const QList<CustomHotkeyRow*>& rows() const { return m_rows; }
  void setHighlightedScrollTarget(const std::optional<QString>& target);

 private:
  ModernGroupBox* m_box = nullptr;
  QList<CustomHotkeyRow*> m_rows;
};

class SettingsPopoutScreenshotShortcutsCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutScreenshotShortcutsCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};

class SettingsPopoutMultiDisplayCaptureHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutMultiDisplayCaptureHotkeysCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};

class SettingsPopoutRecordingHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutRecordingHotkeysCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};

class SettingsPopoutCameraHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutCameraHotkeysCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};

class SettingsPopoutGeneralHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutGeneralHotkeysCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};

class SettingsPopoutMagnifierHotkeysCard : public SettingsPopoutHotkeysCard {
  Q_OBJECT
 public:
  SettingsPopoutMagnifierHotkeysCard(HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
};
