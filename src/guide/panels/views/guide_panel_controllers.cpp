#include "guide/panels/views/guide_panel_controllers.h"

#include "guide/panels/views/guide_panel_content_views.h"
#include "guide_windows/views/guide_window_controller.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "web/browser/views/browser_launch_picker_resizable_hosting_view.h"

#include <QEvent>
#include <QTimer>
#include <cmath>

namespace guide_panel_controllers_detail {

constexpr int kChooserWidth = 480;
constexpr int kChooserHeight = 400;

QPointer<DisplayQualityGuideChooserPanelController>& activeChooserSlot() {
  static QPointer<DisplayQualityGuideChooserPanelController> chooser;
  return chooser;
}

bool& guidePresentedFlag() {
  static bool presented = false;
  return presented;
}

// The closures a content view runs, each holding its controller weakly.
GuidePanelActions panelActions(GuidePanelController* controller) {
  QPointer<GuidePanelController> self(controller);
  return {[self] {
            if (self) self->togglePin();
          },
          [self] {
            if (self) self->close();
          }};
}

}  // namespace guide_panel_controllers_detail

using namespace guide_panel_controllers_detail;

GuidePanelController::GuidePanelController(const Member& member) : m_member(member) {
  m_panel = new BrowserLaunchPickerPanel(member.panelSize, member.minimumSize);
  m_panel->setObjectName(member.objectName);
  ThemedRoot::install(m_panel, settings());
  if (member.appliesResizing) applyResizingRule();
  m_panel->installEventFilter(this);
  // Dragged by its background; it stays capturable like any of our panels.
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_panel, true);
}

GuidePanelController::~GuidePanelController() {
  removeKeyMonitor();
  delete m_panel.data();
}

AppSettings& GuidePanelController::settings() { return GuideWindowController::environmentSettings(); }

bool GuidePanelController::isShowing() const { return m_panel && m_panel->isVisible() && m_panel->content(); }

void GuidePanelController::applyResizingRule() {
  applyBrowserLaunchPickerResizing(m_panel, m_member.minimumSize.width(), m_member.minimumSize.height());
}

void GuidePanelController::installContent(QWidget* view) {
  m_contentView = view;
  QWidget* content = view;
  if (m_member.hosting == Hosting::resizable) {
    auto* host = new BrowserLaunchPickerResizableHostingView(view);
    host->setResizeMinSize(QSizeF(m_member.minimumSize));
    host->setResizeMaxSize(QSizeF(8000, 6000));
    content = host;
  }
  // The previous content goes once whatever it is running has returned.
  m_panel->setContent(content);
}

void GuidePanelController::bringForward() {
  activateBrowserPanel(m_panel);
  emit presented();
}

void GuidePanelController::presentCommon() {
  if (!m_panel) return;
  const bool showing = isShowing();
  if (!showing) {
    m_pinState.setPinned(false);
    applyWindowStaysOnTop(m_panel, false);
  }
  // Shown: the content is refreshed in place; the panel keeps its place and its pin.
  installContent(makeContentView());
  if (!showing) centerOnPointerScreen(m_panel);
  if (m_member.appliesResizing) applyResizingRule();
  installKeyMonitor();
  bringForward();
}

void GuidePanelController::close() {
  if (!m_panel || !m_panel->isVisible()) return;
  removeKeyMonitor();
  m_pinState.setPinned(false);
  applyWindowStaysOnTop(m_panel, false);
  m_panel->hide();
  m_panel->setContent(nullptr);
  m_contentView = nullptr;
}

void GuidePanelController::togglePin() {
  m_pinState.setPinned(!m_pinState.isPinned());
  // Pinned: above other applications' windows and brought to the front, without activating.
  if (m_panel) applyWindowStaysOnTop(m_panel, m_pinState.isPinned());
}

void GuidePanelController::installKeyMonitor() {
  removeKeyMonitor();
  QPointer<GuidePanelController> self(this);
  m_keyMonitor = std::make_unique<BrowserPanelEscapeMonitor>(m_panel, [self] {
    if (self) self->close();
  });
}

void GuidePanelController::removeKeyMonitor() {
  // The monitor may be running its own handler: it goes once the key press is handled.
  if (!m_keyMonitor) return;
  m_keyMonitor->disarm();
  m_keyMonitor.release()->deleteLater();
}

void GuidePanelController::centerOnPointerScreen(QWidget* panel) {
  BrowserLaunchPickerPanelController::positionPanelOnPointerScreen(panel);
}

void GuidePanelController::windowWillClose() { removeKeyMonitor(); }

bool GuidePanelController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_panel && event->type() == QEvent::Close) windowWillClose();
  return QObject::eventFilter(watched, event);
}

// Colour vision.

ColorVisionGuidePanelController::ColorVisionGuidePanelController()
    : GuidePanelController({QStringLiteral("colorVisionGuidePanel"), {520, 640}, {440, 480}, true, Hosting::resizable}) {}

ColorVisionGuidePanelController& ColorVisionGuidePanelController::shared() {
  static auto* controller = new ColorVisionGuidePanelController;
  return *controller;
}

QWidget* ColorVisionGuidePanelController::makeContentView() {
  return new ColorVisionGuideView(settings(), pinState(), magnifierSession(), panelActions(this));
}

// The display-quality chooser.

DisplayQualityGuideChooserPanelController::DisplayQualityGuideChooserPanelController()
    : GuidePanelController({QStringLiteral("displayQualityGuideChooserPanel"),
                            {kChooserWidth, kChooserHeight},
                            {kChooserWidth, kChooserHeight},
                            false,
                            Hosting::plain}) {
  enforceFixedSize();
}

DisplayQualityGuideChooserPanelController& DisplayQualityGuideChooserPanelController::shared() {
  static auto* controller = new DisplayQualityGuideChooserPanelController;
  return *controller;
}

DisplayQualityGuideChooserPanelController* DisplayQualityGuideChooserPanelController::activeChooser() {
  return activeChooserSlot();
}

QWidget* DisplayQualityGuideChooserPanelController::makeContentView() {
  QPointer<DisplayQualityGuideChooserPanelController> self(this);
  return new DisplayQualityGuideChooserView(
      settings(), pinState(), magnifierSession(),
      [self](DisplayQualityGuideMode mode) {
        if (!self) return;
        self->close();
        DisplayQualityGuidePanelController::shared().present(mode);
      },
      panelActions(this));
}

void DisplayQualityGuideChooserPanelController::present() {
  if (DisplayQualityGuidePanelController::isGuidePresented()) {
    // The guide answers instead: a visible chooser goes, the guide comes forward.
    if (panel() && panel()->isVisible()) close();
    DisplayQualityGuidePanelController& guide = DisplayQualityGuidePanelController::shared();
    if (guide.panel()) activateBrowserPanel(guide.panel());
    return;
  }
  if (!panel()) return;
  if (isShowing()) {
    activeChooserSlot() = this;
    enforceFixedSize();
    bringForward();
    return;
  }
  pinState().setPinned(false);
  applyWindowStaysOnTop(panel(), false);
  installContent(makeContentView());
  enforceFixedSize();
  centerOnPointerScreen(panel());
  installKeyMonitor();
  activeChooserSlot() = this;
  bringForward();
}

void DisplayQualityGuideChooserPanelController::close() {
  if (activeChooserSlot() == this) activeChooserSlot() = nullptr;
  GuidePanelController::close();
}

void DisplayQualityGuideChooserPanelController::windowWillClose() {
  GuidePanelController::windowWillClose();
  if (activeChooserSlot() == this) activeChooserSlot() = nullptr;
}

void DisplayQualityGuideChooserPanelController::enforceFixedSize() {
  QWidget* window = panel();
  if (!window) return;
  window->setMinimumSize(kChooserWidth, kChooserHeight);
  window->setMaximumSize(kChooserWidth, kChooserHeight);
  const QRect frame = window->geometry();
  if (std::abs(frame.width() - kChooserWidth) > 0.5 || std::abs(frame.height() - kChooserHeight) > 0.5) {
    // Back to its size about the same centre.
    window->setGeometry(int(std::lround(frame.x() + 0.5 * (frame.width() - kChooserWidth))),
                        int(std::lround(frame.y() + 0.5 * (frame.height() - kChooserHeight))), kChooserWidth,
                        kChooserHeight);
  }
}

bool DisplayQualityGuideChooserPanelController::eventFilter(QObject* watched, QEvent* event) {
  // A window-manager resize is undone once it has been delivered.
  if (watched == panel() && event->type() == QEvent::Resize &&
      panel()->size() != QSize(kChooserWidth, kChooserHeight))
    QTimer::singleShot(0, this, [this] { enforceFixedSize(); });
  return GuidePanelController::eventFilter(watched, event);
}

// The display-quality guide.

DisplayQualityGuidePanelController::DisplayQualityGuidePanelController()
    : GuidePanelController({QStringLiteral("displayQualityGuidePanel"), {520, 640}, {440, 480}, true, Hosting::resizable}) {}

DisplayQualityGuidePanelController& DisplayQualityGuidePanelController::shared() {
  static auto* controller = new DisplayQualityGuidePanelController;
  return *controller;
}

bool DisplayQualityGuidePanelController::isGuidePresented() { return guidePresentedFlag(); }

void DisplayQualityGuidePanelController::present(DisplayQualityGuideMode mode) {
  DisplayQualityGuideChooserPanelController* chooser = DisplayQualityGuideChooserPanelController::activeChooser();
  if (chooser && chooser->panel() && chooser->panel()->isVisible()) chooser->close();
  if (!panel()) return;
  guidePresentedFlag() = true;
  m_mode = mode;
  presentCommon();
}

void DisplayQualityGuidePanelController::close() {
  guidePresentedFlag() = false;
  GuidePanelController::close();
}

void DisplayQualityGuidePanelController::windowWillClose() {
  GuidePanelController::windowWillClose();
  guidePresentedFlag() = false;
}

QWidget* DisplayQualityGuidePanelController::makeContentView() {
  QPointer<DisplayQualityGuidePanelController> self(this);
  return new DisplayQualityGuideView(
      settings(), m_mode, pinState(), magnifierSession(),
      [self] {
        if (!self) return;
        self->close();
        DisplayQualityGuideChooserPanelController::shared().present();
      },
      panelActions(this));
}

// Engine comparison, interface theme, recording format.

EngineComparisonGuidePanelController::EngineComparisonGuidePanelController()
    : GuidePanelController({QStringLiteral("engineComparisonGuidePanel"), {520, 640}, {440, 480}, true, Hosting::resizable}) {}

EngineComparisonGuidePanelController& EngineComparisonGuidePanelController::shared() {
  static auto* controller = new EngineComparisonGuidePanelController;
  return *controller;
}

QWidget* EngineComparisonGuidePanelController::makeContentView() {
  return new EngineComparisonGuideView(settings(), pinState(), magnifierSession(), panelActions(this));
}

InterfaceThemeGuidePanelController::InterfaceThemeGuidePanelController()
    : GuidePanelController({QStringLiteral("interfaceThemeGuidePanel"), {520, 620}, {440, 540}, true, Hosting::resizable}) {}

InterfaceThemeGuidePanelController& InterfaceThemeGuidePanelController::shared() {
  static auto* controller = new InterfaceThemeGuidePanelController;
  return *controller;
}

QWidget* InterfaceThemeGuidePanelController::makeContentView() {
  return new InterfaceThemeGuideView(settings(), pinState(), magnifierSession(), panelActions(this));
}

RecordingFormatGuidePanelController::RecordingFormatGuidePanelController()
    : GuidePanelController({QStringLiteral("recordingFormatGuidePanel"), {520, 620}, {440, 540}, false, Hosting::plain}) {}

RecordingFormatGuidePanelController& RecordingFormatGuidePanelController::shared() {
  static auto* controller = new RecordingFormatGuidePanelController;
  return *controller;
}

QWidget* RecordingFormatGuidePanelController::makeContentView() {
  return new RecordingFormatGuideView(settings(), pinState(), magnifierSession(), panelActions(this));
}

// Start behaviour.

StartBehaviorGuidePanelController::StartBehaviorGuidePanelController()
    : GuidePanelController({QStringLiteral("startBehaviorGuidePanel"), {480, 400}, {420, 380}, false, Hosting::plain}) {}

StartBehaviorGuidePanelController& StartBehaviorGuidePanelController::shared() {
  static auto* controller = new StartBehaviorGuidePanelController;
  return *controller;
}

void StartBehaviorGuidePanelController::present(const QString& recordingEngine) {
  m_recordingEngine = recordingEngine;
  presentCommon();
}

QWidget* StartBehaviorGuidePanelController::makeContentView() {
  return new StartBehaviorGuideView(settings(), m_recordingEngine, pinState(), magnifierSession(), panelActions(this));
}
