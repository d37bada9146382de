#pragma once

#include "settings/store/setting_enums.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class HotkeyManager;
class SelectableOptionButton;
class SettingsText;

// The picker of what the system tray menu offers for settings: an optional introduction, one
// option button per presentation, and a live preview of the menu rows. Texts that quote the
// "show_settings" and "show_settings_popout_launcher" shortcuts ("not assigned" when empty) are
// drawn again whenever the hot-key table changes.
class SettingsMenuAppearancePickerContent : public QWidget {
  Q_OBJECT
 public:
  struct Selection {
    std::function<SettingsMenuPresentation()> get;
    std::function<void(SettingsMenuPresentation)> set;
  };
  SettingsMenuAppearancePickerContent(Selection selection, const QColor& pickerAccent, bool showsIntroParagraph,
                                      HotkeyManager& hotkeyManager, QWidget* parent = nullptr);

  SelectableOptionButton* optionButton(SettingsMenuPresentation presentation) const;
  SettingsText* introText() const { return m_intro; }
  QWidget* preview() const { return m_preview; }
  // The titles of the preview rows shown now, in order.
  QStringList previewRowTitles() const;
  SettingsText* neitherText() const { return m_neither; }
  // Shows the selection and the shortcut texts again.
  void reload();

 private:
  QString settingsShortcut() const;
  QString launcherShortcut() const;

  Selection m_selection;
  HotkeyManager& m_hotkeys;
  SettingsText* m_intro = nullptr;
  QList<SelectableOptionButton*> m_buttons;
  QWidget* m_preview;
  QWidget* m_settingsRow;
  QWidget* m_sectionsRow;
  SettingsText* m_neither;
};
