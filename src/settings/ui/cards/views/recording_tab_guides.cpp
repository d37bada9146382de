#include "settings/ui/cards/views/recording_tab_guides.h"

#include "guide/windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/ui/controls/views/settings_text.h"
#include "ui/theme/views/themed_root.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The guide panel window: Escape hides it like closing does.
class RecordingGuidePanelWindow : public QWidget {
 public:
  RecordingGuidePanelWindow() : QWidget(nullptr, Qt::Tool) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      hide();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

}  // namespace

RecordingGuidePanelController::RecordingGuidePanelController(QString objectName, QString title)
    : m_objectName(std::move(objectName)), m_title(std::move(title)) {}

void RecordingGuidePanelController::presentContent(const QString& body) {
  if (!m_panel) {
    auto* panel = new RecordingGuidePanelWindow;
    panel->setObjectName(m_objectName);
    panel->setWindowTitle(m_title);
    panel->setMinimumSize(420, 260);
    ThemedRoot::install(panel, GuideWindowController::environmentSettings());
    new QVBoxLayout(panel);
    m_panel = panel;
  }
  if (!m_panel->isVisible()) m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, false);
  QLayout* column = m_panel->layout();
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  column->setContentsMargins(20, 20, 20, 20);
  column->addWidget(new SettingsText(m_title, SettingsTextStyle::title3, QFont::DemiBold, SettingsText::Tone::primary));
  auto* text = new SettingsText(body, SettingsTextStyle::body, QFont::Normal, SettingsText::Tone::secondary);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  column->addWidget(text);
  static_cast<QVBoxLayout*>(column)->addStretch(1);
  m_panel->show();
  m_panel->raise();
  m_panel->activateWindow();
}

RecordingFormatGuidePanelController::RecordingFormatGuidePanelController()
    : RecordingGuidePanelController(QStringLiteral("RecordingFormatGuidePanel"), tr("Recording Format")) {}

RecordingFormatGuidePanelController& RecordingFormatGuidePanelController::shared() {
  static auto* controller = new RecordingFormatGuidePanelController;
  return *controller;
}

void RecordingFormatGuidePanelController::present() {
  presentContent(tr("MOV: H.264 video in a MOV file; opens in most video editors.\n\n"
                    "MP4 · H.264: the most widely playable choice, for sharing and the web.\n\n"
                    "MP4 · H.265: about half the file size at the same quality; older players may not "
                    "open it.\n\n"
                    "Web Recording always records H.264."));
}

StartBehaviorGuidePanelController::StartBehaviorGuidePanelController()
    : RecordingGuidePanelController(QStringLiteral("StartBehaviorGuidePanel"), tr("Start behavior")) {}

StartBehaviorGuidePanelController& StartBehaviorGuidePanelController::shared() {
  static auto* controller = new StartBehaviorGuidePanelController;
  return *controller;
}

void StartBehaviorGuidePanelController::present(const QString& engine) {
  if (engine == QLatin1String("cameracore")) {
    presentContent(tr("Toolkit Record starts CameraCore immediately: when on, the toolkit's Record button opens "
                      "CameraCore and starts recording at once. When off, it only opens the CameraCore window."));
    return;
  }
  presentContent(tr("Quick Setup: open chooser after Apply: applying a Quick Setup preset opens the window or "
                    "region chooser straight away.\n\n"
                    "Focus Display: start when you tap a display: tapping a display in the picker starts the "
                    "screenshot or recording at once, without a second confirmation."));
}

RecordingTabGuidesSection::RecordingTabGuidesSection(AppSettings& settings, bool isQuickSetupEnabled, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("RecordingTabGuidesSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(new SettingsText(tr("Guides"), SettingsTextStyle::subheadline, QFont::DemiBold,
                                     SettingsText::Tone::secondary, this));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  const auto chip = [this, row](const QString& name, const QString& objectName, GuideWindowID id) {
    auto* button = new QPushButton(name, this);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, button, [id] { GuideWindowController::show(id); });
    row->addWidget(button);
    return button;
  };
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) {
    m_quickSetup = chip(tr("Quick setup"), QStringLiteral("RecordingGuideQuickSetupChip"), GuideWindowID::quickSetup);
    m_quickSetup->setEnabled(isQuickSetupEnabled);
    auto* dim = new QGraphicsOpacityEffect(m_quickSetup);
    dim->setOpacity(0.5);
    dim->setEnabled(!isQuickSetupEnabled);
    m_quickSetup->setGraphicsEffect(dim);
  }
  chip(tr("Engine comparison"), QStringLiteral("RecordingGuideEngineComparisonChip"), GuideWindowID::engineComparison);
  chip(tr("Display & quality"), QStringLiteral("RecordingGuideDisplayQualityChip"),
       settings.displayMode() == QLatin1String("single") ? GuideWindowID::displayQualitySingle
                                                         : GuideWindowID::displayQualityMulti);
  if (settings.isAllDisplaysRecordingMode())
    chip(tr("All Displays"), QStringLiteral("RecordingGuideAllDisplaysChip"), GuideWindowID::allDisplaysAudio);
  row->addStretch(1);
  column->addLayout(row);
}
