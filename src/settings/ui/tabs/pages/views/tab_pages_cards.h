#pragma once

#include "settings/ui/cards/settings_popout_card_id.h"
#include "settings/ui/tabs/pages/views/capture_files_cards.h"
#include "ui/theme/views/modern_group_box.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>

class AppSettings;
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

// "Interface Theme": one option per theme, and the door to the window and menu settings.
class SettingsPopoutInterfaceThemeCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutInterfaceThemeCard(AppSettings& settings, QWidget* parent = nullptr);

 private:
  void refresh();
  AppSettings& m_settings;
  QList<SelectableOptionButton*> m_options;
};

// "In-app Browser Theme": one option per browser theme of the catalogue.
class SettingsPopoutInAppBrowserThemeCard : public ModernGroupBox {
  Q_OBJECT
 public:
  explicit SettingsPopoutInAppBrowserThemeCard(AppSettings& settings, QWidget* parent = nullptr);

 private:
  void refresh();
  AppSettings& m_settings;
  QHash<QString, SelectableOptionButton*> m_options;
};

// A colour card ("Menu Bar Icon", "Window Highlight"): a swatch of the selected colour and a
// button that opens the colour chooser; a chosen colour goes through the appearance rules.
class SettingsPopoutColorChoiceCard : public ModernGroupBox {
  Q_OBJECT
 public:
  using Reader = std::function<QColor(const AppSettings&)>;
  using Writer = std::function<void(AppSettings&, const QColor&)>;
  SettingsPopoutColorChoiceCard(SettingsPopoutCardID id, const QString& caption, AppSettings& settings, Reader read,
                                Writer write, QWidget* parent = nullptr);
  QColor selectedColor() const { return m_selected; }
  // What the chooser does with the user's colour.
  void chooseColor(const QColor& color);
  GlassyButton* chooseButton() const { return m_button; }

 private:
  AppSettings& m_settings;
  Writer m_write;
  QColor m_selected;
  QWidget* m_swatch;
  GlassyButton* m_button;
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
};
