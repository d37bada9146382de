#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/tabs/pages/views/capture_files_cards.h"
#include "ui/theme/views/modern_group_box.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QColorDialog>
#include <functional>

class AppSettings;
class QAbstractButton;
class QColorDialog;
class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;
class WebCaptureBrowserThemeSwatch;
class CaptureHistoryListView;
class GlassyButton;
class LogManager;
class QLineEdit;
class SelectableOptionButton;
class SettingsText;
class WebCaptureHistoryStore;

// The frame of a catalogue card: its title, symbol and tint, and its header button (the card id).
// Named "<card raw value>Card".
void configureSettingsCard(ModernGroupBox* box, SettingsPopoutCardID id);

// The row of theme buttons: all in one row, a compact row when that does not fit, else two rows.
class InterfaceThemePickerRow : public QWidget {
  Q_OBJECT
 public:
  enum class Arrangement { regular, compact, twoRows };
  InterfaceThemePickerRow(const QStringList& themes, const QString& selected, const QColor& accent,
                          std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
  Arrangement arrangement() const { return m_arrangement; }
  SelectableOptionButton* button(const QString& theme) const { return m_buttons.value(theme); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(Arrangement arrangement);
  int widthFor(Arrangement arrangement) const;
  QStringList m_themes;
  QHash<QString, SelectableOptionButton*> m_buttons;
  Arrangement m_arrangement = Arrangement::regular;
  bool m_arranged = false;
};

// "Interface Theme": the theme picker, the theme's note and the settings window summary with the
// door to the window and menu settings.
class SettingsPopoutInterfaceThemeCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutInterfaceThemeCard(AppSettings& settings, QWidget* parent = nullptr);
  InterfaceThemePickerRow* picker() const { return m_picker; }
  QStringList summaryTexts() const;
  // Stores the theme unless it is the current one.
  void selectTheme(const QString& theme);

 private:
  void rebuildPicker();
  void refresh();
  AppSettings& m_settings;
  QVBoxLayout* m_pickerSlot = nullptr;
  InterfaceThemePickerRow* m_picker = nullptr;
  SettingsText* m_note = nullptr;
  QList<SettingsText*> m_summary;
  QString m_pickerIdentity;
};

// "In-app browser theme": the current browser theme's swatch and name, and "Choose theme…".
class SettingsPopoutInAppBrowserThemeCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutInAppBrowserThemeCard(AppSettings& settings, QWidget* parent = nullptr);
  QString shownThemeName() const;

 private:
  void refresh();
  AppSettings& m_settings;
  SettingsText* m_name = nullptr;
  QWidget* m_swatch = nullptr;
  QHBoxLayout* m_swatchRow = nullptr;
};

// A colour card ("Menu Bar Icon", "Window Highlight"): the current colour, the colour chooser,
// twelve preset swatches and "Reset to Default".
class SettingsPopoutColorChoiceCard : public ModernGroupBox {
  Q_OBJECT
 public:
  using Writer = std::function<void(AppSettings&, const QColor&)>;
  // `current`: the colour in effect, read each time the card comes on screen.
  SettingsPopoutColorChoiceCard(SettingsPopoutCardID id, const QString& header, std::function<QColor()> current,
                                AppSettings& settings, Writer write, std::function<QColor()> resetColor,
                                const QString& caption, QWidget* parent = nullptr);
  QColor selectedColor() const { return m_selected; }
  // What the chooser, a swatch or the reset does with a colour.
  void chooseColor(const QColor& color);
  void resetToDefault() { chooseColor(m_resetColor()); }
  GlassyButton* chooseButton() const { return m_button; }
  QList<QAbstractButton*> presetButtons() const { return m_presets; }

 protected:
  // The header shows the colour as it is drawn; the highlight card shows orange for brown.
  virtual QColor headerColor(const QColor& selected) const;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildPresets();
  void showSelected();
  std::function<QColor()> m_current;
  AppSettings& m_settings;
  Writer m_write;
  std::function<QColor()> m_resetColor;
  QColor m_selected;
  QWidget* m_swatch;
  GlassyButton* m_button;
  QGridLayout* m_grid;
  QList<QAbstractButton*> m_presets;
  QPointer<QColorDialog> m_dialog;
};

class SettingsPopoutMenuBarIconCard : public SettingsPopoutColorChoiceCard {
  Q_OBJECT
 public:
  explicit SettingsPopoutMenuBarIconCard(AppSettings& settings, QWidget* parent = nullptr);
};

class SettingsPopoutWindowHighlightCard : public SettingsPopoutColorChoiceCard {
  Q_OBJECT
 public:
  explicit SettingsPopoutWindowHighlightCard(AppSettings& settings, QWidget* parent = nullptr);

 protected:
  QColor headerColor(const QColor& selected) const override;
};
