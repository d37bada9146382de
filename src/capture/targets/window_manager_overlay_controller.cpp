#include "capture/targets/window_manager_overlay_controller.h"

#include "capture/targets/views/window_picker_panel.h"
#include "platform/foundation/log.h"

#include <QPointer>

WindowManagerOverlayController& WindowManagerOverlayController::shared() {
  static auto* instance =
      new WindowManagerOverlayController(std::make_unique<WindowPickerPanelPresenter>(), WindowSource());
  return *instance;
}

WindowManagerOverlayController::WindowManagerOverlayController(std::unique_ptr<WindowPickerPresenter> presenter,
                                                               WindowSource windows, QObject* parent)
    : QObject(parent), m_presenter(std::move(presenter)), m_windows(std::move(windows)) {}

WindowManagerOverlayController::~WindowManagerOverlayController() {
  m_tearingDown = true;
  if (m_presenter) m_presenter->close();
}

void WindowManagerOverlayController::presentWindowScreenshotPicker(bool includeShadow, int maxCount, bool multiple,
                                                                   ScreenshotCompletion completion) {
  if (isSelectionActive()) dismissPicker();
  m_session = multiple ? Session::multiScreenshot : Session::singleScreenshot;
  m_includeShadow = includeShadow;
  m_maxCount = maxCount;
  m_screenshotCompletion = std::move(completion);
  const quint64 generation = ++m_generation;
  if (!m_windows) {
    show({}, multiple, generation);
    return;
  }
  QPointer<WindowManagerOverlayController> self(this);
  m_windows([self, multiple, generation](QList<PickableWindow> windows) {
    if (self && generation == self->m_generation && self->isSelectionActive()) self->show(windows, multiple, generation);
  });
}

void WindowManagerOverlayController::show(const QList<PickableWindow>& windows, bool multiple, quint64 generation) {
  m_presenter->present(windows, multiple, multiple ? m_maxCount : 1, [this, generation](std::optional<QList<quint32>> picked) {
    // A report from a pick that was dismissed or replaced meanwhile is stale.
    if (generation == m_generation && isSelectionActive()) finish(std::move(picked));
  });
}

void WindowManagerOverlayController::dismissPicker() {
  if (m_tearingDown || !isSelectionActive()) return;
  ++m_generation;
  m_presenter->close();
  finish(std::nullopt);
}

void WindowManagerOverlayController::finish(std::optional<QList<quint32>> picked) {
  ScreenshotCompletion completion = std::move(m_screenshotCompletion);
  m_screenshotCompletion = nullptr;
  m_session = Session::none;
  if (picked && m_maxCount > 0 && picked->size() > m_maxCount) picked->resize(m_maxCount);
  if (completion) completion(std::move(picked));
}
