#include "guide_windows/views/screenshot_guide_panels.h"

#include "guide_windows/views/guide_window_controller.h"
#include "ui/theme/views/informational_views.h"
#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/window_placement.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace screenshot_guide_panels_detail {

QLabel* panelText(const QString& text, double pixelSize, QFont::Weight weight, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(int(pixelSize));
  font.setWeight(weight);
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// Centred inside the available area, and cut to it: at a large interface scale (1920 × 1080 at
// twice the scale is 960 × 540) the panel's usual size is taller than the screen.
constexpr QSize kMinimumSize(820, 520);

void centreOnPrimaryScreen(QWidget* panel) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    panel->setMinimumSize(kMinimumSize.boundedTo(screen->availableGeometry().size()));
    WindowPlacement::centreOnScreen(panel, screen);
    // Its title bar and borders too, once the desktop has put them around it.
    if (!panel->property("quilloraFrameKept").toBool()) {
      panel->setProperty("quilloraFrameKept", true);
      WindowPlacement::keepFrameInsideScreen(panel);
    }
  }
}

}  // namespace screenshot_guide_panels_detail

using namespace screenshot_guide_panels_detail;

ScreenshotGuidePanelController::ScreenshotGuidePanelController(GuideWindowID id, QString title, QString subtitle)
    : m_id(id), m_title(std::move(title)), m_subtitle(std::move(subtitle)) {}

void ScreenshotGuidePanelController::build() {
  // A framed view brings its own surface: the panel is then a borderless floating panel on
  // every workspace, dragged by its background, like the other guide panels.
  auto* panel = new QWidget(nullptr, m_viewFactory ? Qt::Tool | Qt::FramelessWindowHint : Qt::Window);
  panel->setAttribute(Qt::WA_DeleteOnClose, false);
  panel->setObjectName(GuideWindowIDs::rawValue(m_id) + QStringLiteral("Panel"));
  panel->setWindowTitle(GuideWindowIDs::title(m_id));
  panel->setMinimumSize(kMinimumSize);
  panel->resize(960, 720);
  if (m_viewFactory) {
    panel->setAttribute(Qt::WA_TranslucentBackground);
    keepOnAllWorkspaces(panel);
    QuilloraBorderlessWindowMovementController::shared().registerWindow(panel, true);
    auto* viewLayout = new QVBoxLayout(panel);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_content = m_viewFactory(*this);
    if (m_content) viewLayout->addWidget(m_content);
    centreOnPrimaryScreen(panel);
    m_panel = panel;
    return;
  }
  auto* backdrop = new ThemedWindowBackdrop(panel);
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(backdrop);
  auto* column = new QVBoxLayout(backdrop);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(4);
  auto* title = panelText(m_title, 20, QFont::Bold, false, backdrop);
  title->setContentsMargins(28, 0, 28, 0);
  column->addWidget(title);
  if (!m_subtitle.isEmpty()) {
    auto* subtitle = panelText(m_subtitle, 13, QFont::Normal, true, backdrop);
    subtitle->setContentsMargins(28, 0, 28, 0);
    column->addWidget(subtitle);
  }
  auto* scroll = new QScrollArea(backdrop);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (m_factory) {
    m_content = m_factory();
    if (m_content) {
      m_content->setAutoFillBackground(false);
      scroll->setWidget(m_content);
    }
  }
  column->addWidget(scroll, 1);
  // Escape is Cancel: the panel goes away.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
  connect(escape, &QShortcut::activated, this, &ScreenshotGuidePanelController::close);
  centreOnPrimaryScreen(panel);
  m_panel = panel;
}

void ScreenshotGuidePanelController::present() {
  if (!m_panel) build();
  m_panel->show();
  m_panel->raise();
  m_panel->activateWindow();
  emit presented();
}

void ScreenshotGuidePanelController::close() {
  if (m_panel && m_panel->isVisible()) m_panel->hide();
}

void ScreenshotGuidePanelController::installDismisser() {
  GuideWindowController::setPanelDismisser([](GuideWindowID id) {
    if (id == GuideWindowID::screenshotFormat) ScreenshotFormatGuidePanelController::shared().close();
    if (id == GuideWindowID::screenshotAvailability) ScreenshotAvailabilityGuidePanelController::shared().close();
  });
}

ScreenshotFormatGuidePanelController::ScreenshotFormatGuidePanelController()
    : ScreenshotGuidePanelController(GuideWindowID::screenshotFormat, QStringLiteral("Screenshot Formats"),
                                     QStringLiteral("What each file type means")) {}

ScreenshotFormatGuidePanelController& ScreenshotFormatGuidePanelController::shared() {
  static auto* controller = new ScreenshotFormatGuidePanelController;
  return *controller;
}

ScreenshotAvailabilityGuidePanelController::ScreenshotAvailabilityGuidePanelController()
    : ScreenshotGuidePanelController(GuideWindowID::screenshotAvailability, QStringLiteral("Screenshot Availability"),
                                     QString()) {}

ScreenshotAvailabilityGuidePanelController& ScreenshotAvailabilityGuidePanelController::shared() {
  static auto* controller = new ScreenshotAvailabilityGuidePanelController;
  return *controller;
}
