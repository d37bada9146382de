#include "capture_targets/display_recording_picker_controller.h"

#include "capture_targets/views/display_recording_picker_panel.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
std::optional<quint32> g_pickerPanelWindowNumber;
}  // namespace

namespace DisplayPickerPanelSlot {
std::optional<quint32> pickerPanelWindowNumber() { return g_pickerPanelWindowNumber; }
void setPickerPanelWindowNumber(std::optional<quint32> windowNumber) { g_pickerPanelWindowNumber = windowNumber; }
}  // namespace DisplayPickerPanelSlot

DisplayRecordingPickerController::Environment DisplayRecordingPickerController::Environment::standard() {
  Environment e;
  e.makePresenter = [] { return std::make_unique<DisplayRecordingPickerPanelController>(); };
  e.makeModel = [] { return std::make_unique<DisplayRecordingPickerModel>(AppSettings::shared()); };
  e.isWindowPickerActive = [] { return WindowManagerOverlayController::shared().isSelectionActive(); };
  e.dismissWindowPicker = [] { WindowManagerOverlayController::shared().dismissPicker(); };
  e.autoStartRecordingAfterDisplaySelection = [] { return AppSettings::shared().autoStartRecordingAfterDisplaySelection(); };
  return e;
}

DisplayRecordingPickerController& DisplayRecordingPickerController::shared() {
  static auto* instance = new DisplayRecordingPickerController(Environment::standard());
  return *instance;
}

DisplayRecordingPickerController::DisplayRecordingPickerController(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {}

DisplayRecordingPickerController::~DisplayRecordingPickerController() {
  if (m_presenter) m_presenter->close();
  m_presenter.reset();
  m_model.reset();
  if (Completion completion = std::move(m_completion)) completion(std::nullopt);
}

void DisplayRecordingPickerController::present(DisplayRecordingPickerIntent intent, Completion completion) {
  // The earlier caller hears "nothing" before the new picker shows.
  if (m_presenter) finish(std::nullopt);
  if (m_env.isWindowPickerActive && m_env.isWindowPickerActive() && m_env.dismissWindowPicker) m_env.dismissWindowPicker();
  m_intent = intent;
  m_completion = std::move(completion);
  m_model = m_env.makeModel();
  const bool autoConfirm = m_env.autoStartRecordingAfterDisplaySelection && m_env.autoStartRecordingAfterDisplaySelection();
  m_presenter = m_env.makePresenter();
  QPointer<DisplayRecordingPickerController> self(this);
  m_presenter->show(
      *m_model, intent, autoConfirm, [self] { if (self) self->confirmSelection(); },
      [self] { if (self) self->cancelSelection(); }, [self] { if (self) self->cancelSelection(); });
  recordPickerWindowNumber();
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

void DisplayRecordingPickerController::finish(std::optional<DisplayPickerResult> result) {
  std::unique_ptr<DisplayPickerPresenter> presenter = std::move(m_presenter);
  std::unique_ptr<DisplayRecordingPickerModel> model = std::move(m_model);
  if (presenter) presenter->close();
  m_intent.reset();
  DisplayPickerPanelSlot::setPickerPanelWindowNumber(std::nullopt);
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
