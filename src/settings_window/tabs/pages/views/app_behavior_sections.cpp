#include "settings_window/tabs/pages/views/app_behavior_sections.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/store/app_behavior_sections.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings/store/settings_card_windows.h"
#include "ui/controls/views/collapsible_professional_section.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "settings_window/tabs/pages/quillora_tools_show_in_placement.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "ui/windows/toolkit_host_capability.h"
#include "ui/theme/views/themed_root.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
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
  // The tones follow the window's scheme as it is shown (the section is made before it has one).
  column->addWidget(heading);
  if (subtitle) {
    auto* line = new SettingsText(*subtitle, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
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

namespace {

// An opener row padded 12 at the sides and 8 below.
QWidget* paddedOpener(SettingsSheetOpenerRow* opener) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(12, 0, 12, 8);
  row->addWidget(opener);
  return holder;
}

// "Show in": the label line and the note side by side while both fit, else the note below.
class QuilloraToolsShowInRow : public QWidget {
 public:
  QuilloraToolsShowInRow(QWidget* labelLine, SettingsText* note) : m_labelLine(labelLine), m_note(note) {
    setObjectName(QStringLiteral("quilloraToolsShowInRow"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(12, 10, 12, 10);
    m_note->setWordWrap(true);
    m_note->setMaximumWidth(340);
    arrange(true);
  }
  bool isSideBySide() const { return m_sideBySide; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const int needed = 24 + m_labelLine->sizeHint().width() + 14 +
                       std::min(340, m_note->fontMetrics().horizontalAdvance(m_note->text()));
    arrange(width() >= needed);
  }

 private:
  void arrange(bool sideBySide) {
    if (m_arranged && sideBySide == m_sideBySide) return;
    m_arranged = true;
    m_sideBySide = sideBySide;
    m_grid->removeWidget(m_labelLine);
    m_grid->removeWidget(m_note);
    if (sideBySide) {
      m_grid->setHorizontalSpacing(14);
      m_grid->addWidget(m_labelLine, 0, 0, Qt::AlignLeft | Qt::AlignTop);
      m_grid->addWidget(m_note, 0, 1, Qt::AlignTop);  // the cell's width: see SettingsToggleRow
    } else {
      m_grid->setVerticalSpacing(6);
      m_grid->addWidget(m_labelLine, 0, 0, Qt::AlignLeft);
      m_grid->addWidget(m_note, 1, 0);
    }
  }

  QWidget* m_labelLine;
  SettingsText* m_note;
  QGridLayout* m_grid;
  bool m_sideBySide = true;
  bool m_arranged = false;
};

}  // namespace

QWidget* SettingsPopoutAppBehaviorAndNotificationsCard::makeQuilloraToolsContent(AppSettings& settings) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("quilloraToolsContent"));
  auto* column = bareColumn(box);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Open Quillora Tools"),
      QStringLiteral("Launch Media Studio, Magnifier, and Text to Speech from one list.")));
  auto* open = new SettingsSheetOpenerRow(
      QStringLiteral("Open Quillora Tools…"),
      QStringLiteral("Opens the Quillora Tools window—pick Media Studio, Magnifier, or Text to Speech."),
      QStringLiteral("shippingbox"), colorblindAdjustedColor(SystemColors::pink()),
      [] { QuilloraToolsLauncherWindowController::showLauncher(true); });
  open->setObjectName(QStringLiteral("openQuilloraTools"));
  column->addWidget(paddedOpener(open));
  column->addWidget(new VisibilityControlsDivider);

  auto* labelLine = new QWidget;
  auto* labelRow = new QHBoxLayout(labelLine);
  labelRow->setContentsMargins(0, 0, 0, 0);
  labelRow->setSpacing(12);
  labelRow->addWidget(
      new SettingsText(QStringLiteral("Show in"), SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary),
      0, Qt::AlignBaseline);
  labelRow->addSpacing(8);
  auto* showIn = new QComboBox;
  showIn->setObjectName(QStringLiteral("quilloraToolsShowIn"));
  showIn->setAccessibleName(QStringLiteral("Show in"));
  showIn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (QuilloraToolsShowInPlacement placement : QuilloraToolsShowInPlacements::allCases())
    showIn->addItem(QuilloraToolsShowInPlacements::label(placement), QuilloraToolsShowInPlacements::rawValue(placement));
  labelRow->addWidget(showIn, 0, Qt::AlignBaseline);
  auto* note = new SettingsText(QStringLiteral("Hidden keeps the keyboard shortcut and Open Quillora Tools… working."),
                                SettingsTextStyle::callout, QFont::Normal, SettingsText::Tone::secondary);
  auto* showInRow = new QuilloraToolsShowInRow(labelLine, note);
  column->addWidget(showInRow);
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

  const bool magnifier = ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI);
  const bool reader = ToolkitHostCapabilities::isSupported(ToolkitHostCapability::screenReaderHostUI);
  if (magnifier) {
    column->addWidget(new VisibilityControlsDivider);
    column->addWidget(settingsSwitch(settings, QStringLiteral("Magnifier on the toolkit"),
                                     QStringLiteral("Shows a Magnifier button on the floating on-screen toolkit."),
                                     SettingId::showMagnifierInFloatingToolkit,
                                     QStringLiteral("generalMagnifierToolkitRow")));
  }
  if (reader) {
    column->addWidget(new VisibilityControlsDivider);
    column->addWidget(settingsSwitch(settings, QStringLiteral("Text to Speech on the toolkit"),
                                     QStringLiteral("Shows a Text to Speech control on the floating on-screen toolkit."),
                                     SettingId::showScreenReaderInFloatingToolkit,
                                     QStringLiteral("generalTextToSpeechToolkitRow")));
  }
  if (magnifier) {
    column->addWidget(new VisibilityControlsDivider);
    auto* controls = new SettingsSheetOpenerRow(
        QStringLiteral("Magnifier Controls…"),
        QStringLiteral("Tune zoom, shape, outline, and focus mode while the lens is visible."),
        QStringLiteral("slider.horizontal.3"), colorblindAdjustedColor(SystemColors::blue()), [] {
          if (ToolkitHostCapabilities::isSupported(ToolkitHostCapability::magnifierHostUI))
            GuideWindowController::show(GuideWindowID::magnifierControls);
        });
    controls->setObjectName(QStringLiteral("generalOpenMagnifierControls"));
    column->addWidget(paddedOpener(controls));
  }
  return box;
}

QWidget* SettingsPopoutAppBehaviorAndNotificationsCard::makeInternetAccessContent(AppSettings& settings) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("inAppBrowserInternetAccessContent"));
  auto* column = bareColumn(box);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Web Capture"),
      QStringLiteral("Screenshot full web pages in Quillora’s in-app browser (Web Capture).")));
  column->addWidget(settingsSwitch(
      settings, QStringLiteral("Web Capture network access"),
      QStringLiteral("Applies to Web Capture (full-page screenshots in the in-app browser). ON: Quillora can load pages "
                     "and save those captures. OFF: Web Capture is removed from the screenshot menu, on-screen "
                     "toolkit, and keyboard shortcuts, and any open Web Capture windows close."),
      SettingId::webCaptureNetworkEnabled, QStringLiteral("webCaptureNetworkRow")));
  auto* captureSettings = new SettingsSheetOpenerRow(
      QStringLiteral("Web Capture settings…"), QStringLiteral("Automatic capture and restoring your last session."),
      QStringLiteral("slider.horizontal.3"), colorblindAdjustedColor(SystemColors::teal()),
      [] {
        // Brings a parked card forward, or opens or reuses its slice window.
        if (SettingsCardWindows* windows = SettingsCardWindows::installed())
          windows->showCard(SettingsPopoutCardIDs::rawValue(SettingsPopoutCardID::webCaptureSettings));
      });
  captureSettings->setObjectName(QStringLiteral("openWebCaptureSettings"));
  QWidget* captureSettingsRow = paddedOpener(captureSettings);
  column->addWidget(captureSettingsRow);
  auto* windows = new SettingsSheetOpenerRow(
      QStringLiteral("Browser windows and tabs…"), QStringLiteral("Guide: Web Capture window and tab limits, plus memory guidance."),
      QStringLiteral("macwindow.on.rectangle"), colorblindAdjustedColor(SystemColors::teal()),
      [] { GuideWindowController::show(GuideWindowID::webCaptureBrowserWindowsAndTabs); });
  windows->setObjectName(QStringLiteral("openBrowserWindowsAndTabs"));
  column->addWidget(paddedOpener(windows));
  column->addWidget(new VisibilityControlsDivider);
  column->addWidget(new VisibilityControlsSubsectionTitle(
      QStringLiteral("Web Recording"),
      QStringLiteral("Record a web page in Quillora’s in-app Recording Browser (MobilityCore engine).")));
  column->addWidget(settingsSwitch(
      settings, QStringLiteral("Web Recording network access"),
      QStringLiteral("Applies to Web Recording on the Recording tab (in-app Recording Browser). ON: You can record a web "
                     "page from that browser. OFF: The Web Recording target is hidden and any open Recording Browser "
                     "windows close."),
      SettingId::webRecordingNetworkEnabled, QStringLiteral("webRecordingNetworkRow")));
  auto* restoreGroup = new QVBoxLayout;
  restoreGroup->setSpacing(6);
  SettingsToggleRow* restore = settingsSwitch(
      settings, QStringLiteral("Restore last session when opening Recording Browser"),
      QStringLiteral("Applies when you open the Recording Browser. ON: Reopens the tab URLs from your last session. "
                     "OFF: Starts with a fresh set of tabs. Page logins and cookies are never restored."),
      SettingId::webRecordingRestoreLastSession, QStringLiteral("webRecordingRestoreRow"));
  auto* dim = new QGraphicsOpacityEffect(restore);
  restore->setGraphicsEffect(dim);
  restoreGroup->addWidget(restore);
  auto* hint = new SettingsText(QStringLiteral("Turn on Web Recording network access above to use session restore."),
                                SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  hint->setObjectName(QStringLiteral("webRecordingRestoreHint"));
  hint->setContentsMargins(12, 0, 12, 4);
  restoreGroup->addWidget(hint);
  auto* usingBrowser = new SettingsSheetOpenerRow(
      QStringLiteral("Using the Recording Browser…"),
      QStringLiteral("Guide: windows, tabs, memory, recording controls, microphone audio, and pinned headers."),
      QStringLiteral("play.rectangle.on.rectangle"), colorblindAdjustedColor(SystemColors::indigo()),
      [] { GuideWindowController::show(GuideWindowID::usingRecordingBrowser); });
  usingBrowser->setObjectName(QStringLiteral("openUsingRecordingBrowser"));
  restoreGroup->addWidget(paddedOpener(usingBrowser));
  column->addLayout(restoreGroup);

  AppSettings* s = &settings;
  auto follow = [s, captureSettingsRow, restore, dim, hint] {
    captureSettingsRow->setVisible(s->webCaptureNetworkEnabled());
    const bool recording = s->webRecordingNetworkEnabled();
    restore->setEnabled(recording);
    dim->setOpacity(recording ? 1.0 : 0.55);
    hint->setVisible(!recording);
  };
  follow();
  QObject::connect(&settings, &AppSettings::settingChanged, box, [follow](SettingId id) {
    if (id == SettingId::webCaptureNetworkEnabled || id == SettingId::webRecordingNetworkEnabled) follow();
  });
  return box;
}
