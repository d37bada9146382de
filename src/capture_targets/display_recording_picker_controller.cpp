#include "capture_targets/display_recording_picker_controller.h"

#include "capture_targets/picker_desktop_still.h"
#include "capture_targets/views/display_recording_picker_panel.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {
std::optional<quint32> g_pickerPanelWindowNumber;
std::shared_ptr<PickerDesktopStill> g_openingStill;
}  // namespace

namespace DisplayPickerPanelSlot {
std::optional<quint32> pickerPanelWindowNumber() { return g_pickerPanelWindowNumber; }
void setPickerPanelWindowNumber(std::optional<quint32> windowNumber) { g_pickerPanelWindowNumber = windowNumber; }
std::shared_ptr<PickerDesktopStill> openingStill() { return g_openingStill; }
void setOpeningStill(std::shared_ptr<PickerDesktopStill> still) { g_openingStill = std::move(still); }
}  // namespace DisplayPickerPanelSlot

DisplayRecordingPickerController::Environment DisplayRecordingPickerController::Environment::standard() {
  Environment e;
  e.makePresenter = [] { return std::make_unique<DisplayRecordingPickerPanelController>(); };
  e.makeModel = [] { return std::make_unique<DisplayRecordingPickerModel>(AppSettings::shared()); };
  e.isWindowPickerActive = [] { return WindowManagerOverlayController::shared().isSelectionActive(); };
  e.dismissWindowPicker = [] { WindowManagerOverlayController::shared().dismissPicker(); };
  e.autoStartRecordingAfterDisplaySelection = [] { return AppSettings::shared().autoStartRecordingAfterDisplaySelection(); };
  e.makeDesktopStill = []() -> std::shared_ptr<PickerDesktopStill> {
    return PickerDesktopStill::isWanted() ? std::make_shared<PickerDesktopStill>() : nullptr;
  };
  return e;
}

DisplayRecordingPickerController& DisplayRecordingPickerController::shared() {
  static auto* instance = new DisplayRecordingPickerController(Environment::standard());
  return *instance;
}

DisplayRecordingPickerController::DisplayRecordingPickerController(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

DisplayRecordingPickerController::~DisplayRecordingPickerController() {
  if (m_lastStill && !m_lastStill->isTaken()) m_lastStill->withdraw();
  if (m_presenter) m_presenter->close();
  m_presenter.reset();
  m_model.reset();
  if (Completion completion = std::move(m_completion)) completion(std::nullopt);
}

void DisplayRecordingPickerController::present(DisplayRecordingPickerIntent intent, Completion completion) {
  // The earlier caller hears "nothing" before the new picker shows; a still it still waits for
  // is this opening's too.
  if (m_presenter) finish(std::nullopt, true);
  if (m_env.isWindowPickerActive && m_env.isWindowPickerActive() && m_env.dismissWindowPicker) m_env.dismissWindowPicker();
  m_intent = intent;
  m_completion = std::move(completion);
  // The desktop is asked for its picture before the panel shows, so that the panel is not in it.
  std::shared_ptr<PickerDesktopStill> still =
      m_lastStill && !m_lastStill->isTaken() && !m_lastStill->isWithdrawn() ? m_lastStill
      : m_env.makeDesktopStill                                              ? m_env.makeDesktopStill()
                                                                            : nullptr;
  m_lastStill = still;
  if (still) still->start();
  DisplayPickerPanelSlot::setOpeningStill(still);
  m_model = m_env.makeModel();
  const bool autoConfirm = m_env.autoStartRecordingAfterDisplaySelection && m_env.autoStartRecordingAfterDisplaySelection();
  m_presenter = m_env.makePresenter();
  m_shown = false;
  const quint64 opening = ++m_opening;
  QPointer<DisplayRecordingPickerController> self(this);
  auto showPanel = [self, opening, intent, autoConfirm] {
    if (!self || self->m_opening != opening || !self->m_presenter || !self->m_model || self->m_shown) return;
    self->m_shown = true;
    self->m_presenter->show(
        *self->m_model, intent, autoConfirm, [self] { if (self) self->confirmSelection(); },
        [self] { if (self) self->cancelSelection(); }, [self] { if (self) self->cancelSelection(); });
    self->recordPickerWindowNumber();
    // An answer still to come is taken with the panel on screen, wherever the user has dragged it by then.
    if (std::shared_ptr<PickerDesktopStill> still = self->m_lastStill) {
      if (std::optional<QRect> frame = self->m_presenter->visibleFrame()) still->pickerShown(*frame);
      self->m_presenter->watchFrame([still](const QRect& frame) { still->pickerShown(frame); });
    }
  };
  if (!still) {
    showPanel();
    return;
  }
  still->whenTaken(showPanel);
  QTimer::singleShot(kShowWithoutStillMs, this, showPanel);
}

void DisplayRecordingPickerController::recordPickerWindowNumber() {
  std::optional<quint32> number = m_presenter ? m_presenter->visibleWindowID() : std::nullopt;
  if (number && *number == 0) number.reset();
  DisplayPickerPanelSlot::setPickerPanelWindowNumber(number);
}

void DisplayRecordingPickerController::confirmSelection() {
  if (!m_model) {
    finish(std::nullopt);
    return;
  }
  // A selection no longer in the catalogue is ignored: the user picks again or cancels.
  if (std::optional<DisplayPickerResult> result = m_model->selectionResult()) finish(result);
}

void DisplayRecordingPickerController::cancelSelection() { finish(std::nullopt); }

void DisplayRecordingPickerController::finish(std::optional<DisplayPickerResult> result, bool reopening) {
  // Closed for good: a still that has not come is wanted by nobody now.
  if (!reopening && m_lastStill && !m_lastStill->isTaken()) {
    m_lastStill->withdraw();
    m_lastStill.reset();
  }
  std::unique_ptr<DisplayPickerPresenter> presenter = std::move(m_presenter);
  std::unique_ptr<DisplayRecordingPickerModel> model = std::move(m_model);
  if (presenter) presenter->close();
  m_intent.reset();
  m_shown = false;
  ++m_opening;
  DisplayPickerPanelSlot::setPickerPanelWindowNumber(std::nullopt);
  DisplayPickerPanelSlot::setOpeningStill(nullptr);
  Completion completion = std::move(m_completion);
  m_completion = nullptr;
  // The panel and the model may be inside one of their own signals (a tap that confirmed).
  if (presenter) {
    auto* held = presenter.release();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [held] { delete held; }, Qt::QueuedConnection);
  }
  if (model) model.release()->deleteLater();
  if (completion) completion(result);
}
