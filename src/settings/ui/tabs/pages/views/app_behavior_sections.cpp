#include "settings/ui/tabs/pages/views/app_behavior_sections.h"

#include "app/colour_vision/colour_vision_mapping.h"
#include "guide/windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/ui/app_behavior_sections.h"
#include "settings/ui/cards/settings_popout_card_id.h"
#include "settings/ui/controls/views/collapsible_professional_section.h"
#include "settings/ui/controls/views/settings_sheet_opener_row.h"
#include "settings/ui/controls/views/settings_text.h"
#include "settings/ui/controls/views/settings_toggle_row.h"
#include "settings/ui/tabs/pages/quillora_tools_show_in_placement.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "ui/theme/views/themed_root.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

bool darkScheme(const QWidget* widget) { return ThemeEnvironment::colorScheme(widget) == ColorScheme::dark; }

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

QVBoxLayout* bareColumn(QWidget* owner, int spacing = 0) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// Rows keep showing the store's value when something else changes it.
void reloadOnChange(AppSettings& settings, SettingsToggleRow* row, SettingId watched) {
  QObject::connect(&settings, &AppSettings::settingChanged, row, [row, watched](SettingId id) {
    if (id == watched) row->reload();
  });
}

SettingsToggleRow* settingsSwitch(AppSettings& settings, const QString& title, const QString& blurb, SettingId id,
                                  const QString& name) {
  AppSettings* s = &settings;
  auto* row = new SettingsToggleRow(title, blurb,
                                    {[s, id] { return s->value(id).toBool(); }, [s, id](bool on) { s->setValue(id, on); }});
  row->setObjectName(name);
  reloadOnChange(settings, row, id);
  return row;
}

}  // namespace

// --- Caption box and divider -------------------------------------------------------------------

VisibilityControlsSubsectionTitle::VisibilityControlsSubsectionTitle(const QString& title,
                                                                     const std::optional<QString>& subtitle,
                                                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("visibilityControlsSubsectionTitle"));
  auto* column = new QVBoxLayout(this);
  // The card sits 12/8 inside the widget; its text 14/10 inside the card.
  column->setContentsMargins(12 + 14, 8 + 10, 12 + 14, 8 + 10);
  column->setSpacing(subtitle ? 6 : 0);
  auto* heading = new SettingsText(title, SettingsTextStyle::caption, QFont::DemiBold, SettingsText::Tone::primary);
  heading->setFixedColor(darkScheme(this) ? white(1) : black(0.9));
  column->addWidget(heading);
  if (subtitle) {
    auto* line = new SettingsText(*subtitle, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
    line->setFixedColor(darkScheme(this) ? white(0.82) : black(0.55));
    column->addWidget(line);
  }
}

void VisibilityControlsSubsectionTitle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = darkScheme(this);
  const QRectF card = QRectF(rect()).adjusted(12.5, 8.5, -12.5, -8.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 10, 10);
  p.fillPath(shape.translated(0, 2), dark ? black(0.35) : black(0.08));
  QLinearGradient fill(card.topLeft(), card.bottomRight());
  fill.setColorAt(0, dark ? white(0.26) : white(0.98));
  fill.setColorAt(1, dark ? white(0.09) : white(0.78));
  p.fillPath(shape, fill);
  p.setPen(QPen(dark ? white(0.5) : black(0.12), 1));
  p.drawPath(shape);
}

VisibilityControlsDivider::VisibilityControlsDivider(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("visibilityControlsDivider"));
  setFixedHeight(13);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VisibilityControlsDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool dark = darkScheme(this);
  const QRectF line(12, 6, width() - 12, 1);
  QLinearGradient fill(line.topLeft(), line.topRight());
  fill.setColorAt(0, dark ? white(0.55) : black(0.32));
  fill.setColorAt(1, dark ? white(0.18) : black(0.10));
  p.fillRect(line, fill);
}

// --- Tool sections -----------------------------------------------------------------------------

AppBehaviorMagnifierToolSection::AppBehaviorMagnifierToolSection(AppSettings& settings, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("appBehaviorMagnifierToolSection"));
  auto* column = bareColumn(this);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Magnifier controls"),
      QStringLiteral("Adjust zoom, size, shape, outline, and focus mode while the lens is active.")));
  auto* opener = new SettingsSheetOpenerRow(
      QStringLiteral("Open Magnifier Controls…"),
      QStringLiteral("Opens Magnifier Controls to tune the lens live. Also available from Quillora Tools, the tray "
                     "menu's hub row, and Keyboard Shortcuts."),
      QStringLiteral("slider.horizontal.3"), colorblindAdjustedColor(SystemColors::blue()),
      [] { GuideWindowController::show(GuideWindowID::magnifierControls); });
  opener->setObjectName(QStringLiteral("openMagnifierControls"));
  auto* openerRow = new QHBoxLayout;
  openerRow->setContentsMargins(12, 0, 12, 8);
  openerRow->addWidget(opener);
  column->addLayout(openerRow);
  column->addWidget(new VisibilityControlsDivider);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Where Magnifier appears"),
      QStringLiteral("Magnifier is never a separate tray menu item—open it from Quillora Tools when that hub is shown "
                     "in the tray menu. The toolkit toggle adds a floating-bar button. Controls stay available from "
                     "Quillora Tools and Keyboard Shortcuts.")));
  m_row = settingsSwitch(settings, QStringLiteral("Show Magnifier in Toolkit"),
                         QStringLiteral("Applies to the floating on-screen toolkit bar. ON: Shows a Magnifier button "
                                        "when the toolkit is visible. OFF: No Magnifier button on that bar."),
                         SettingId::showMagnifierInFloatingToolkit, QStringLiteral("showMagnifierInToolkitRow"));
  column->addWidget(m_row);
}

AppBehaviorMediaStudioToolSection::AppBehaviorMediaStudioToolSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appBehaviorMediaStudioToolSection"));
  auto* column = bareColumn(this);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Where Media Studio appears"),
      QStringLiteral("Media Studio is never a separate tray menu item—open it from Quillora Tools when that hub is "
                     "shown in the tray menu.")));
  auto* text = new SettingsText(
      QStringLiteral("Media Studio includes Batch (multi-file jobs from history or drag-and-drop) and Archive (create "
                     "or extract ZIP, 7-Zip, and TAR). Recent Capture convert and batch export stay available. The "
                     "optional floating-toolbar Archive button is in Appearance → Interface Theme → Settings Window & "
                     "Menu… → On-Screen Toolkit → Toolbar buttons."),
      SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  text->setContentsMargins(12, 4, 12, 4);
  column->addWidget(text);
}

AppBehaviorTextToSpeechToolSection::AppBehaviorTextToSpeechToolSection(AppSettings& settings, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("appBehaviorTextToSpeechToolSection"));
  auto* column = bareColumn(this);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Where Text to Speech appears"),
      QStringLiteral("Text to Speech lives on the floating on-screen toolkit (Open Text to Speech, Speak Selection)—"
                     "not in the tray menu. The speech window can stay pinned above other apps.")));
  m_row = settingsSwitch(
      settings, QStringLiteral("Show Text to Speech on floating toolkit"),
      QStringLiteral("Applies to the floating on-screen toolkit bar. ON: Shows a Text to Speech menu (open the speech "
                     "window, or speak the current selection). OFF: No Text to Speech control on that bar."),
      SettingId::showScreenReaderInFloatingToolkit, QStringLiteral("showTextToSpeechInToolkitRow"));
  column->addWidget(m_row);
}

// --- General card ------------------------------------------------------------------------------

SettingsPopoutAppBehaviorAndNotificationsCard::SettingsPopoutAppBehaviorAndNotificationsCard(
    AppSettings& settings, UserDefaults& defaults, NotificationCenter& center, QWidget* parent)
    : ModernGroupBox(QStringLiteral("General"), QStringLiteral("bell.fill"),
                     colorblindAdjustedColor(SystemColors::orange()), new QWidget, parent) {
  setObjectName(QStringLiteral("appBehaviorAndNotificationsCard"));
  setPopoutCardID(SettingsPopoutCardIDs::rawValue(SettingsPopoutCardID::appBehaviorAndNotifications));
  auto* column = bareColumn(content(), 14);
  AppSettings* s = &settings;
  auto section = [&](const QString& id, const QString& title, const QString& icon, const QColor& color,
                     CollapsibleProfessionalSection::ContentBuilder build) {
    // The stored state is written the first time a section is made, so it exists from then on.
    AppBehaviorSectionCollapseState::isExpandedStoringDefault(id, defaults);
    auto* made = new CollapsibleProfessionalSection(id, QStringLiteral("NotificationsTab.section") + QLatin1Char('.') +
                                                            id + QStringLiteral(".expanded"),
                                                    title, icon, colorblindAdjustedColor(color), std::move(build),
                                                    defaults, center);
    made->setObjectName(id + QStringLiteral("Section"));
    column->addWidget(made);
    return made;
  };
  m_tools = section(QStringLiteral("quilloraTools"), QStringLiteral("Quillora Tools"), QStringLiteral("shippingbox"),
                    SystemColors::pink(), [s] { return makeQuilloraToolsContent(*s); });
  m_internet = section(QStringLiteral("inAppBrowserInternetAccess"), QStringLiteral("In-App Browser Internet Access"),
                       QStringLiteral("globe"), SystemColors::teal(), [s] { return makeInternetAccessContent(*s); });
}

QWidget* SettingsPopoutAppBehaviorAndNotificationsCard::makeQuilloraToolsContent(AppSettings& settings) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("quilloraToolsContent"));
  auto* column = bareColumn(box, 8);
  auto* open = new SettingsSheetOpenerRow(
      QStringLiteral("Open Quillora Tools…"),
      QStringLiteral("Magnifier, Media Studio and Text to Speech in one window."), QStringLiteral("shippingbox"),
      colorblindAdjustedColor(SystemColors::pink()), [] { QuilloraToolsLauncherWindowController::showLauncher(true); });
  open->setObjectName(QStringLiteral("openQuilloraTools"));
  column->addWidget(open);

  auto* showInRow = new QHBoxLayout;
  showInRow->addWidget(
      new SettingsText(QStringLiteral("Show in"), SettingsTextStyle::body, QFont::Medium, SettingsText::Tone::primary));
  auto* showIn = new QComboBox;
  showIn->setObjectName(QStringLiteral("quilloraToolsShowIn"));
  showIn->setAccessibleName(QStringLiteral("Show in"));
  for (QuilloraToolsShowInPlacement placement : QuilloraToolsShowInPlacements::allCases())
    showIn->addItem(QuilloraToolsShowInPlacements::label(placement), QuilloraToolsShowInPlacements::rawValue(placement));
  showInRow->addStretch(1);
  showInRow->addWidget(showIn);
  column->addLayout(showInRow);
  AppSettings* s = &settings;
  auto showCurrent = [s, showIn] {
    const QSignalBlocker quiet(showIn);
    showIn->setCurrentIndex(int(QuilloraToolsShowInPlacements::current(*s)));
  };
  showCurrent();
  QObject::connect(showIn, &QComboBox::activated, showIn, [s](int index) {
    QuilloraToolsShowInPlacements::apply(*s, QuilloraToolsShowInPlacements::allCases().value(index));
  });
  QObject::connect(&settings, &AppSettings::settingChanged, showIn, [showCurrent](SettingId id) {
    if (id == SettingId::quilloraToolsLauncherEnabled || id == SettingId::showQuilloraToolsLauncherInMenuBar ||
        id == SettingId::showQuilloraToolsLauncherInFloatingToolkit)
      showCurrent();
  });

  column->addWidget(settingsSwitch(settings, QStringLiteral("Magnifier on the toolkit"),
                                   QStringLiteral("Shows a Magnifier button on the floating on-screen toolkit."),
                                   SettingId::showMagnifierInFloatingToolkit, QStringLiteral("generalMagnifierToolkitRow")));
  column->addWidget(settingsSwitch(settings, QStringLiteral("Text to Speech on the toolkit"),
                                   QStringLiteral("Shows a Text to Speech menu on the floating on-screen toolkit."),
                                   SettingId::showScreenReaderInFloatingToolkit,
                                   QStringLiteral("generalTextToSpeechToolkitRow")));
  auto* controls = new SettingsSheetOpenerRow(
      QStringLiteral("Open Magnifier Controls…"), QStringLiteral("Tune the lens live."),
      QStringLiteral("slider.horizontal.3"), colorblindAdjustedColor(SystemColors::blue()),
      [] { GuideWindowController::show(GuideWindowID::magnifierControls); });
  controls->setObjectName(QStringLiteral("generalOpenMagnifierControls"));
  column->addWidget(controls);
  return box;
}

QWidget* SettingsPopoutAppBehaviorAndNotificationsCard::makeInternetAccessContent(AppSettings& settings) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("inAppBrowserInternetAccessContent"));
  auto* column = bareColumn(box, 8);
  column->addWidget(settingsSwitch(settings, QStringLiteral("Web Capture internet access"),
                                   QStringLiteral("ON: Web Capture can load pages from the internet. OFF: Web Capture "
                                                  "stays offline."),
                                   SettingId::webCaptureNetworkEnabled, QStringLiteral("webCaptureNetworkRow")));
  column->addWidget(settingsSwitch(settings, QStringLiteral("Recording Browser internet access"),
                                   QStringLiteral("ON: The Recording Browser can load pages from the internet. OFF: It "
                                                  "stays offline."),
                                   SettingId::webRecordingNetworkEnabled, QStringLiteral("webRecordingNetworkRow")));
  return box;
}
