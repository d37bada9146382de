#include "settings/ui/tabs/pages/views/tab_pages_cards.h"

#include "capture/screenshot/image_format.h"
#include "guide/windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/screenshot_format_name.h"
#include "history/views/capture_history_list_view.h"
#include "platform/foundation/file_chooser.h"
#include "recording/manager/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/appearance_settings.h"
#include "settings/ui/cards/views/settings_card_parts.h"
#include "settings/ui/controls/views/settings_text.h"
#include "settings/ui/controls/views/toggle_row.h"
#include "ui/theme/views/themed_buttons.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QVBoxLayout* cardColumn(QWidget* content, int spacing = 12) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// Option rows of at most `perRow` buttons sharing their row's width.
void addOptionRows(QVBoxLayout* column, const QList<SelectableOptionButton*>& options, int perRow) {
  QHBoxLayout* row = nullptr;
  for (qsizetype i = 0; i < options.size(); ++i) {
    if (i % perRow == 0) {
      row = SettingsCardParts::optionRow();
      column->addLayout(row);
    }
    row->addWidget(options.at(i));
  }
}

void setOptionSelected(SelectableOptionButton* button, bool selected) {
  button->setSelected(selected);
  button->setAccessibleDescription(selected ? QStringLiteral("On") : QStringLiteral("Off"));
}

// Selects the option stored under `current` and no other.
void selectOnly(const QHash<QString, SelectableOptionButton*>& options, const QString& current) {
  for (auto it = options.cbegin(); it != options.cend(); ++it) setOptionSelected(it.value(), it.key() == current);
}

QString themeLabel(QuilloraUITheme theme) {
  switch (theme) {
    case QuilloraUITheme::modern: return QStringLiteral("Modern");
    case QuilloraUITheme::classic: return QStringLiteral("Classic");
    case QuilloraUITheme::folio: return QStringLiteral("Folio");
    case QuilloraUITheme::performance: return QStringLiteral("Performance");
    case QuilloraUITheme::essential: return QStringLiteral("Essential");
    case QuilloraUITheme::terrace: return QStringLiteral("Terrace");
    case QuilloraUITheme::highContrast: return QStringLiteral("High Contrast");
  }
  return {};
}

// A rounded swatch of one colour.
class ColorSwatch : public QWidget {
 public:
  explicit ColorSwatch(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(44, 24); }
  void setColor(const QColor& color) {
    m_color = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

 private:
  QColor m_color;
};

}  // namespace

void configureSettingsCard(ModernGroupBox* box, SettingsPopoutCardID id) {
  box->setObjectName(SettingsPopoutCardIDs::rawValue(id) + QStringLiteral("Card"));
  box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(id));
}

// --- Interface theme ---------------------------------------------------------------------------

SettingsPopoutInterfaceThemeCard::SettingsPopoutInterfaceThemeCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(SettingsPopoutCardIDs::title(SettingsPopoutCardID::interfaceTheme),
                     SettingsPopoutCardIDs::symbolName(SettingsPopoutCardID::interfaceTheme),
                     SettingsPopoutCardIDs::tint(SettingsPopoutCardID::interfaceTheme), new QWidget, parent),
      m_settings(settings) {
  configureSettingsCard(this, SettingsPopoutCardID::interfaceTheme);
  setSubtitle(SettingsPopoutCardIDs::subtitle(SettingsPopoutCardID::interfaceTheme));
  auto* column = cardColumn(content());
  const QColor accent = SettingsPopoutCardIDs::tint(SettingsPopoutCardID::interfaceTheme);
  for (const QString& name : SettingEnum<QuilloraUITheme>::caseNames()) {
    const QuilloraUITheme theme = caseNamedOrFirst<QuilloraUITheme>(name);
    SelectableOptionButton* button =
        SettingsCardParts::optionButton(themeLabel(theme), accent, false, [this, theme] { m_settings.setUiTheme(theme); });
    button->setObjectName(QStringLiteral("interfaceThemeOption") + name);
    m_options << button;
  }
  addOptionRows(column, m_options, 4);
  auto* style = new GlassyButton(QStringLiteral("Settings Window & Menu…"));
  style->setObjectName(QStringLiteral("openSettingsWindowStyle"));
  style->setColor(accent);
  style->setCompact(true);
  connect(style, &QAbstractButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::settingsWindowStyle); });
  column->addWidget(style, 0, Qt::AlignLeft);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::uiTheme) refresh();
  });
  refresh();
}

void SettingsPopoutInterfaceThemeCard::refresh() {
  const QString current = caseName(m_settings.uiThemeCase());
  for (SelectableOptionButton* button : m_options)
    setOptionSelected(button, button->objectName() == QStringLiteral("interfaceThemeOption") + current);
}

// --- In-app browser theme ----------------------------------------------------------------------

SettingsPopoutInAppBrowserThemeCard::SettingsPopoutInAppBrowserThemeCard(AppSettings& settings, QWidget* parent)
    : ModernGroupBox(SettingsPopoutCardIDs::title(SettingsPopoutCardID::inAppBrowserTheme),
                     SettingsPopoutCardIDs::symbolName(SettingsPopoutCardID::inAppBrowserTheme),
                     SettingsPopoutCardIDs::tint(SettingsPopoutCardID::inAppBrowserTheme), new QWidget, parent),
      m_settings(settings) {
  configureSettingsCard(this, SettingsPopoutCardID::inAppBrowserTheme);
  setSubtitle(SettingsPopoutCardIDs::subtitle(SettingsPopoutCardID::inAppBrowserTheme));
  auto* column = cardColumn(content());
  const QColor accent = SettingsPopoutCardIDs::tint(SettingsPopoutCardID::inAppBrowserTheme);
  QList<SelectableOptionButton*> options;
  for (const WebCaptureBrowserTheme& theme : WebCaptureBrowserTheme::all()) {
    const QString id = theme.id;
    SelectableOptionButton* button = SettingsCardParts::optionButton(
        theme.displayName, accent, false, [this, id] { m_settings.setWebCaptureBrowserThemeID(id); });
    button->setObjectName(QStringLiteral("browserThemeOption") + id);
    m_options.insert(id, button);
    options << button;
  }
  addOptionRows(column, options, 3);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::webCaptureBrowserThemeID) refresh();
  });
  refresh();
}

void SettingsPopoutInAppBrowserThemeCard::refresh() {
  selectOnly(m_options, m_settings.webCaptureBrowserThemeID());
}

// --- Icon and highlight colours ----------------------------------------------------------------

SettingsPopoutColorChoiceCard::SettingsPopoutColorChoiceCard(SettingsPopoutCardID id, const QString& caption,
                                                             AppSettings& settings, Reader read, Writer write,
                                                             QWidget* parent)
    : ModernGroupBox(SettingsPopoutCardIDs::title(id), SettingsPopoutCardIDs::symbolName(id),
                     SettingsPopoutCardIDs::tint(id), new QWidget, parent),
      m_settings(settings),
      m_write(std::move(write)),
      m_selected(read(settings)) {
  configureSettingsCard(this, id);
  setSubtitle(SettingsPopoutCardIDs::subtitle(id));
  auto* column = cardColumn(content());
  column->addWidget(
      new SettingsText(caption, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
  auto* row = SettingsCardParts::optionRow();
  auto* swatch = new ColorSwatch;
  swatch->setObjectName(SettingsPopoutCardIDs::rawValue(id) + QStringLiteral("Swatch"));
  swatch->setColor(m_selected);
  m_swatch = swatch;
  m_button = new GlassyButton(QStringLiteral("Choose Color…"));
  m_button->setObjectName(SettingsPopoutCardIDs::rawValue(id) + QStringLiteral("Choose"));
  m_button->setColor(SettingsPopoutCardIDs::tint(id));
  m_button->setCompact(true);
  row->addWidget(swatch);
  row->addWidget(m_button);
  row->addStretch(1);
  column->addLayout(row);
  connect(m_button, &QAbstractButton::clicked, this, [this] {
    // Not modal: the settings stay usable while the chooser is open.
    auto* dialog = new QColorDialog(m_selected, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("colorChoiceDialog"));
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& color) { chooseColor(color); });
    dialog->open();
  });
}

void SettingsPopoutColorChoiceCard::chooseColor(const QColor& color) {
  if (!color.isValid()) return;
  m_selected = color;
  static_cast<ColorSwatch*>(m_swatch)->setColor(color);
  m_write(m_settings, color);
}

SettingsPopoutMenuBarIconCard::SettingsPopoutMenuBarIconCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutColorChoiceCard(
          SettingsPopoutCardID::menuBarIcon, QStringLiteral("The color of Quillora's icon in the system tray."),
          settings, [](const AppSettings& s) { return AppearanceSettings::iconColor(s); },
          [](AppSettings& s, const QColor& c) { AppearanceSettings::setIconColor(s, c); }, parent) {}

SettingsPopoutWindowHighlightCard::SettingsPopoutWindowHighlightCard(AppSettings& settings, QWidget* parent)
    : SettingsPopoutColorChoiceCard(
          SettingsPopoutCardID::windowHighlight,
          QStringLiteral("The border drawn around the window under the pointer while you pick a window to capture."),
          settings, [](const AppSettings& s) { return AppearanceSettings::windowHighlightColor(s); },
          [](AppSettings& s, const QColor& c) { AppearanceSettings::setWindowHighlightColor(s, c); }, parent) {}
