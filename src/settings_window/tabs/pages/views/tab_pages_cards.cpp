#include "settings_window/tabs/pages/views/tab_pages_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/menu_bar_icon_colour.h"
#include "guide_windows/guide_panel_doors.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/appearance_preset_colors.h"
#include "settings_window/cards/interface_theme_summary.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/quillora_ui_theme_definition.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "web/capture/views/web_capture_scenic_background.h"
#include "capture/screenshot/image_format.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "settings/store/screenshot_format_name.h"
#include "history_windows/capture_history_list_view.h"
#include "platform/foundation/file_chooser.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/toggle_row.h"
#include "ui/theme/views/themed_buttons.h"
#include "web/browser/web_capture_browser_theme.h"
#include "ui/theme/views/option_group_keys.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QVBoxLayout* pageCardColumn(QWidget* content, int spacing = 12) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

void markOptionSelected(SelectableOptionButton* button, bool selected) {
  button->setSelected(selected);
  button->setAccessibleDescription(selected ? QStringLiteral("On") : QStringLiteral("Off"));
}

// A circle of one colour with a faint gray rim.
void paintSwatch(QWidget* widget, const QColor& color) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(128, 128, 128, 77), 1));
  p.setBrush(color);
  p.drawEllipse(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

class ColorSwatch : public QWidget {
 public:
  explicit ColorSwatch(int size, QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(size, size); }
  void setColor(const QColor& color) {
    m_color = color;
    update();
  }
  QColor color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent*) override { paintSwatch(this, m_color); }

 private:
  QColor m_color;
};

// One preset: the colour as it is (already adjusted for colour vision), tapped to choose it.
class ColorSwatchButton : public QAbstractButton {
 public:
  explicit ColorSwatchButton(const QColor& color, QWidget* parent = nullptr) : QAbstractButton(parent), m_color(color) {
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    ThemedFocusRing::setRadius(this, ThemedFocusRing::kRound);
  }
  QColor color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent*) override { paintSwatch(this, m_color); }

 private:
  QColor m_color;
};

}  // namespace

void configureSettingsCard(ModernGroupBox* box, SettingsPopoutCardID id) {
  box->setObjectName(SettingsPopoutCardIDs::rawValue(id) + QStringLiteral("Card"));
  box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(id));
}

// --- Interface theme ---------------------------------------------------------------------------

InterfaceThemePickerRow::InterfaceThemePickerRow(const QStringList& themes, const QString& selected,
                                                 const QColor& accent, std::function<void(const QString&)> onSelect,
                                                 QWidget* parent)
    : QWidget(parent), m_themes(themes) {
  setObjectName(QStringLiteral("interfaceThemePicker"));
  QList<SelectableOptionButton*> inOrder;
  for (const QString& theme : themes) {
    const QString name = InterfaceThemeSummary::themeDisplayName(theme);
    SelectableOptionButton* button =
        SettingsCardParts::optionButton(name, accent, theme == selected, [onSelect, theme] { onSelect(theme); });
    button->setObjectName(QStringLiteral("interfaceThemeOption") + theme);
    button->setCornerRadius(10);
    button->setShowsAccentFill(true);
    button->setAccessibleName(name + QStringLiteral(" interface theme"));
    markOptionSelected(button, theme == selected);
    m_buttons.insert(theme, button);
    inOrder << button;
  }
  OptionGroupKeys::formGroup(inOrder);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  arrange(Arrangement::regular);
}

int InterfaceThemePickerRow::widthFor(Arrangement arrangement) const {
  const int spacing = arrangement == Arrangement::compact ? 6 : 10;
  int width = 0;
  int count = 0;
  for (const QString& theme : m_themes) {
    // Each name whole, in the compact font or the regular one: a row that shortened a name to
    // "Perform…" would leave the reader guessing which theme it is.
    width += m_buttons.value(theme)->sizeHintAs(arrangement == Arrangement::compact).width();
    ++count;
  }
  return width + spacing * std::max(0, count - 1);
}

void InterfaceThemePickerRow::arrange(Arrangement arrangement) {
  if (m_arranged && arrangement == m_arrangement) return;
  m_arranged = true;
  m_arrangement = arrangement;
  delete layout();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const auto addRow = [&](qsizetype from, qsizetype to, int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    for (qsizetype i = from; i < to; ++i) {
      SelectableOptionButton* button = m_buttons.value(m_themes.at(i));
      button->setCompact(arrangement == Arrangement::compact);
      // No stretch: equal shares would cut the longer names while the shorter ones have room to
      // spare. Each gets its name's width, and what is left is shared.
      row->addWidget(button);
    }
    column->addLayout(row);
  };
  if (arrangement == Arrangement::twoRows) {
    addRow(0, std::min<qsizetype>(3, m_themes.size()), 10);
    if (m_themes.size() > 3) addRow(3, m_themes.size(), 10);
  } else {
    addRow(0, m_themes.size(), arrangement == Arrangement::compact ? 6 : 10);
  }
}

void InterfaceThemePickerRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int available = width();
  Arrangement wanted = Arrangement::twoRows;
  if (widthFor(Arrangement::regular) <= available)
    wanted = Arrangement::regular;
  else if (widthFor(Arrangement::compact) <= available)
    wanted = Arrangement::compact;
  if (wanted != m_arrangement) {
    // Re-laying out inside the resize of this very widget is safe; the buttons only move.
    arrange(wanted);
    updateGeometry();
  }
}

namespace {
QColor interfaceThemeAccent(const AppSettings& settings) {
  const ColorScheme scheme = settings.uiThemeCase() == QuilloraUITheme::highContrast
                                 ? ColorScheme::dark
                                 : ThemeSystemColors::systemScheme();
  return QuilloraUIThemes::definition(settings.uiThemeCase(), scheme).colors.accent;
}

// The picker's identity: rebuilt when any colour-vision setting changes.
QString colorVisionIdentity(const AppSettings& s) {
  const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QStringList{word(s.redGreenColorblindModeEnabled()), word(s.blueYellowColorblindModeEnabled()),
                     s.blueYellowColorPreference(), word(s.changeRedToBlueInRedGreenMode()),
                     word(s.keepGreenAsGreenInBlueYellowMode())}
      .join(u'-');
}

}  // namespace

SettingsPopoutInterfaceThemeCard::SettingsPopoutInterfaceThemeCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(SettingsPopoutCardIDs::title(SettingsPopoutCardID::interfaceTheme),
                     SettingsPopoutCardIDs::symbolName(SettingsPopoutCardID::interfaceTheme),
                     interfaceThemeAccent(settings), new QWidget, parent),
      m_settings(settings) {
  configureSettingsCard(this, SettingsPopoutCardID::interfaceTheme);
  QWidget* eye = SettingsCardParts::guideButton(QStringLiteral("What Interface Theme does."),
                                                QStringLiteral("What Interface Theme does"),
                                                [] { GuidePanelDoors::present(GuidePanelDoor::interfaceTheme); });
  eye->setObjectName(QStringLiteral("interfaceThemeExplain"));
  setTitleTrailing(eye);
  auto* column = pageCardColumn(content(), 16);
  auto* pickerHolder = new QWidget;
  m_pickerSlot = new QVBoxLayout(pickerHolder);
  m_pickerSlot->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pickerHolder);
  m_note = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  m_note->setObjectName(QStringLiteral("interfaceThemeNote"));
  m_note->setWordWrap(true);
  column->addWidget(m_note);
  auto* general = new SettingsText(InterfaceThemeSummary::generalNote(), SettingsTextStyle::caption, QFont::Normal,
                                   SettingsText::Tone::secondary);
  general->setWordWrap(true);
  column->addWidget(general);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);
  auto* heading = new SettingsText(QStringLiteral("Settings window"), SettingsTextStyle::headerTitle, QFont::DemiBold,
                                   SettingsText::Tone::primary);
  heading->setAccessibleDescription(QStringLiteral("Header"));
  column->addWidget(heading);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(6);
  for (int i = 0; i < 11; ++i) {
    auto* line = new SettingsText(QString(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::primary);
    line->setObjectName(QStringLiteral("interfaceThemeSummaryLine%1").arg(i + 1));
    line->setWordWrap(true);
    lines->addWidget(line);
    m_summary << line;
  }
  column->addLayout(lines);
  auto* buttonRow = SettingsCardParts::optionRow();
  buttonRow->addStretch(1);
  auto* style = new GlassyButton(QStringLiteral("Settings Window & Menu…"));
  style->setObjectName(QStringLiteral("openSettingsWindowStyle"));
  style->setSymbol(QStringLiteral("macwindow.on.rectangle"));
  style->setColor(interfaceThemeAccent(settings));
  style->setProminent(true);
  style->setAccessibleName(QStringLiteral("Settings Window and Menu"));
  connect(style, &QAbstractButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::settingsWindowStyle); });
  buttonRow->addWidget(style);
  column->addLayout(buttonRow);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId) { refresh(); });
  refresh();
}

void SettingsPopoutInterfaceThemeCard::selectTheme(const QString& theme) {
  if (m_settings.uiTheme() == theme) return;
  m_settings.setUiTheme(theme);
}

QStringList SettingsPopoutInterfaceThemeCard::summaryTexts() const {
  QStringList texts;
  for (const SettingsText* line : m_summary) texts << line->text();
  return texts;
}

void SettingsPopoutInterfaceThemeCard::rebuildPicker() {
  // A new row on a later turn: the old one may be emitting the click that changed the theme.
  // The theme just clicked has the focus: hidden with it, the row would hand it to the next
  // control down the page, which the scroll area then scrolls to. It waits on the card and goes
  // to the same theme in the new row.
  QString focusedName;
  if (m_picker) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && m_picker->isAncestorOf(focused)) {
      focusedName = focused->objectName();
      setFocus(Qt::OtherFocusReason);
    }
    m_picker->hide();
    m_picker->deleteLater();
  }
  m_picker = new InterfaceThemePickerRow(InterfaceThemeSummary::pickerThemes(), m_settings.uiTheme(),
                                         colorblindAdjustedColor(SystemColors::blue()),
                                         [this](const QString& theme) { selectTheme(theme); });
  m_pickerSlot->addWidget(m_picker);
  if (QWidget* again = focusedName.isEmpty() ? nullptr : m_picker->findChild<QWidget*>(focusedName))
    QTimer::singleShot(0, again, [again] { again->setFocus(Qt::OtherFocusReason); });
}

void SettingsPopoutInterfaceThemeCard::refresh() {
  const QString identity = m_settings.uiTheme() + QLatin1Char('/') + colorVisionIdentity(m_settings);
  if (identity != m_pickerIdentity) {
    m_pickerIdentity = identity;
    rebuildPicker();
  }
  const std::optional<QString> note = InterfaceThemeSummary::themeNote(m_settings.uiTheme());
  m_note->setText(note.value_or(QString()));
  m_note->setVisible(note.has_value());
  const QStringList lines = InterfaceThemeSummary::summaryLines(m_settings);
  for (qsizetype i = 0; i < m_summary.size() && i < lines.size(); ++i) m_summary.at(i)->setText(lines.at(i));
}

// --- In-app browser theme ----------------------------------------------------------------------

SettingsPopoutInAppBrowserThemeCard::SettingsPopoutInAppBrowserThemeCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(QStringLiteral("In-app browser theme"), QStringLiteral("photo.on.rectangle.angled"),
                     colorblindAdjustedColor(SystemColors::teal()), new QWidget, parent),
      m_settings(settings) {
  configureSettingsCard(this, SettingsPopoutCardID::inAppBrowserTheme);
  auto* column = pageCardColumn(content(), 14);
  column->addWidget(new SettingsText(QStringLiteral("Chrome and home screen for Web Capture and the Recording Browser."),
                                     SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  const WebCaptureBrowserTheme& theme = WebCaptureBrowserTheme::themeForID(settings.webCaptureBrowserThemeID());
  m_swatch = new WebCaptureBrowserThemeSwatch(theme, 44);
  m_swatch->setObjectName(QStringLiteral("browserThemeSwatch"));
  m_name = new SettingsText(theme.displayName, SettingsTextStyle::headerTitle, QFont::DemiBold, SettingsText::Tone::primary);
  m_name->setObjectName(QStringLiteral("browserThemeName"));
  m_swatchRow = row;
  row->addWidget(m_swatch, 0, Qt::AlignVCenter);
  row->addWidget(m_name, 0, Qt::AlignVCenter);
  row->addStretch(1);
  column->addLayout(row);
  auto* choose = new SettingsSheetOpenerRow(
      QStringLiteral("Choose theme…"), QStringLiteral("Pick a cartoon home screen and chrome style"),
      QStringLiteral("photo.on.rectangle.angled"), colorblindAdjustedColor(SystemColors::teal()),
      [] { GuideWindowController::show(GuideWindowID::webCaptureBrowserTheme); });
  choose->setObjectName(QStringLiteral("chooseBrowserTheme"));
  column->addWidget(choose);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::webCaptureBrowserThemeID) refresh();
  });
}

QString SettingsPopoutInAppBrowserThemeCard::shownThemeName() const { return m_name->text(); }

void SettingsPopoutInAppBrowserThemeCard::refresh() {
  const WebCaptureBrowserTheme& theme = WebCaptureBrowserTheme::themeForID(m_settings.webCaptureBrowserThemeID());
  // The swatch draws one theme for its life: a new theme gets a new swatch in its place.
  auto* swatch = new WebCaptureBrowserThemeSwatch(theme, 44);
  swatch->setObjectName(QStringLiteral("browserThemeSwatch"));
  m_swatchRow->replaceWidget(m_swatch, swatch);
  delete m_swatch;
  m_swatch = swatch;
  m_name->setText(theme.displayName);
}

// --- Icon and highlight colours ----------------------------------------------------------------

SettingsPopoutColorChoiceCard::SettingsPopoutColorChoiceCard(SettingsPopoutCardID id, const QString& header,
                                                             std::function<QColor()> current, AppSettings& settings,
                                                             Writer write, std::function<QColor()> resetColor,
                                                             const QString& caption, QWidget* parent)
    : ModernGroupBox(SettingsPopoutCardIDs::title(id), SettingsPopoutCardIDs::symbolName(id),
                     SettingsPopoutCardIDs::tint(id), new QWidget, parent),
      m_current(std::move(current)),
      m_settings(settings),
      m_write(std::move(write)),
      m_resetColor(std::move(resetColor)),
      m_selected(m_current()) {
  configureSettingsCard(this, id);
  const QString raw = SettingsPopoutCardIDs::rawValue(id);
  auto* column = pageCardColumn(content(), 16);
  auto* headerRow = new QHBoxLayout;
  headerRow->addWidget(
      new SettingsText(header, SettingsTextStyle::headerTitle, QFont::DemiBold, SettingsText::Tone::primary));
  headerRow->addStretch(1);
  auto* swatch = new ColorSwatch(24);
  swatch->setObjectName(raw + QStringLiteral("Swatch"));
  m_swatch = swatch;
  headerRow->addWidget(swatch);
  column->addLayout(headerRow);
  m_button = new GlassyButton(QStringLiteral("Select Color…"));
  m_button->setObjectName(raw + QStringLiteral("Choose"));
  m_button->setColor(SettingsPopoutCardIDs::tint(id));
  m_button->setCompact(true);
  column->addWidget(m_button, 0, Qt::AlignLeft);
  connect(m_button, &QAbstractButton::clicked, this, [this] {
    if (m_dialog) {
      m_dialog->raise();
      m_dialog->activateWindow();
      return;
    }
    // Not modal, and every colour the user moves to applies at once, as the chooser promises.
    m_dialog = new QColorDialog(m_selected, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setObjectName(QStringLiteral("colorChoiceDialog"));
    m_dialog->setOption(QColorDialog::ShowAlphaChannel);
    m_dialog->setOption(QColorDialog::NoButtons);
    connect(m_dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& color) { chooseColor(color); });
    m_dialog->show();
  });
  auto* gridHolder = new QWidget;
  m_grid = new QGridLayout(gridHolder);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setVerticalSpacing(8);
  column->addWidget(gridHolder);
  auto* resetRow = new QHBoxLayout;
  auto* reset = new QPushButton(QStringLiteral("Reset to Default"));
  reset->setObjectName(raw + QStringLiteral("Reset"));
  connect(reset, &QAbstractButton::clicked, this, [this] { resetToDefault(); });
  resetRow->addWidget(reset);
  resetRow->addStretch(1);
  column->addLayout(resetRow);
  if (!caption.isEmpty()) {
    auto* note = new SettingsText(caption, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
    note->setWordWrap(true);
    column->addWidget(note);
  }
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId changed) {
    switch (changed) {
      case SettingId::redGreenColorblindModeEnabled:
      case SettingId::blueYellowColorblindModeEnabled:
      case SettingId::blueYellowColorPreference:
      case SettingId::changeRedToBlueInRedGreenMode:
      case SettingId::keepGreenAsGreenInBlueYellowMode:
        // Deferred: a swatch may be the one whose click led here.
        QMetaObject::invokeMethod(this, [this] { rebuildPresets(); }, Qt::QueuedConnection);
        break;
      default: break;
    }
  });
  // headerColor is virtual: the highlight card's own answer is there only once it is built.
  QMetaObject::invokeMethod(this, [this] { showSelected(); }, Qt::QueuedConnection);
  static_cast<ColorSwatch*>(m_swatch)->setColor(colorblindAdjustedColor(m_selected));
  rebuildPresets();
}

QColor SettingsPopoutColorChoiceCard::headerColor(const QColor& selected) const { return selected; }

void SettingsPopoutColorChoiceCard::showSelected() {
  static_cast<ColorSwatch*>(m_swatch)->setColor(colorblindAdjustedColor(headerColor(m_selected)));
}

// A change made elsewhere (a factory reset) reaches the card when it comes on screen again.
void SettingsPopoutColorChoiceCard::showEvent(QShowEvent* event) {
  ModernGroupBox::showEvent(event);
  m_selected = m_current();
  showSelected();
}

void SettingsPopoutColorChoiceCard::rebuildPresets() {
  for (QAbstractButton* button : std::as_const(m_presets)) {
    m_grid->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  m_presets.clear();
  const QList<AppearancePresetColor> presets = AppearancePresetColors::appearancePresetColors(m_settings);
  for (qsizetype i = 0; i < presets.size(); ++i) {
    const QColor color = presets.at(i).color;
    auto* swatch = new ColorSwatchButton(color);
    swatch->setObjectName(QStringLiteral("presetSwatch%1").arg(i));
    swatch->setAccessibleName(color.name(QColor::HexRgb));
    connect(swatch, &QAbstractButton::clicked, this, [this, color] { chooseColor(color); });
    m_grid->addWidget(swatch, int(i / 6), int(i % 6), Qt::AlignCenter);
    m_presets << swatch;
  }
}

void SettingsPopoutColorChoiceCard::chooseColor(const QColor& color) {
  if (!color.isValid()) return;
  m_selected = color;
  showSelected();
  m_write(m_settings, color);
}

namespace {
QColor currentMenuBarIconColor() {
  if (MenuBarIconColour* menuBar = MenuBarIconColour::installed())
    if (const std::optional<QColor> color = menuBar->selectedIconColor()) return *color;
  return AppearancePresetColors::defaultMenuBarIconColor();
}
}  // namespace

SettingsPopoutMenuBarIconCard::SettingsPopoutMenuBarIconCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutColorChoiceCard(
          SettingsPopoutCardID::menuBarIcon, QStringLiteral("Icon Color"), &currentMenuBarIconColor, settings,
          [](AppSettings&, const QColor& c) {
            // The menu-bar manager keeps the icon colour; under Essential it ignores new ones.
            if (MenuBarIconColour* menuBar = MenuBarIconColour::installed()) menuBar->applyCustomIconColor(c);
          },
          [] { return AppearancePresetColors::defaultMenuBarIconColor(); }, QString(), parent) {
  // The icon is drawn colour-vision adjusted: a mode change redraws it.
  connect(&settings, &AppSettings::settingChanged, this, [](SettingId changed) {
    switch (changed) {
      case SettingId::redGreenColorblindModeEnabled:
      case SettingId::blueYellowColorblindModeEnabled:
      case SettingId::blueYellowColorPreference:
      case SettingId::changeRedToBlueInRedGreenMode:
      case SettingId::keepGreenAsGreenInBlueYellowMode:
        if (MenuBarIconColour* menuBar = MenuBarIconColour::installed()) menuBar->refreshStatusItemIcon();
        break;
      default: break;
    }
  });
}

SettingsPopoutWindowHighlightCard::SettingsPopoutWindowHighlightCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutColorChoiceCard(
          SettingsPopoutCardID::windowHighlight, QStringLiteral("Highlight Color"),
          [&settings] { return AppearanceSettings::windowHighlightColor(settings); }, settings,
          [](AppSettings& s, const QColor& c) { AppearancePresetColors::storeHighlightColor(s, c); },
          [&settings] { return AppearancePresetColors::defaultWindowHighlightColor(settings); },
          QStringLiteral("This color is used for the window border highlight when capturing screenshots in Window or "
                         "Multi-Window screenshot mode."),
          parent) {}

QColor SettingsPopoutWindowHighlightCard::headerColor(const QColor& selected) const {
  return isBrownColor(selected) ? SystemColors::orange() : selected;
}
