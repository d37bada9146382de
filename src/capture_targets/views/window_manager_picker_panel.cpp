#include "capture_targets/views/window_manager_picker_panel.h"

#include "capture_targets/views/window_manager_picker_view.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/window_frame_constraint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

WindowManagerPickerPanel::WindowManagerPickerPanel(QWidget* parent)
    : PickerPanelWindow(QStringLiteral("WindowManagerPickerPanel"), QStringLiteral("Window Manager"), parent) {
  resize(kWidth, kHeight);
}

WindowManagerPickerPanelController::WindowManagerPickerPanelController(UserDefaults* defaults)
    : m_defaults(defaults ? defaults : &UserDefaults::standard()) {}

WindowManagerPickerPanelController::~WindowManagerPickerPanelController() {
  removeKeyMonitor();
  if (m_panel) {
    m_suppressCloseCallback = true;
    delete m_panel;
  }
}

std::optional<quint32> WindowManagerPickerPanelController::windowID() const {
  if (!m_panel || !m_panel->isVisible()) return std::nullopt;
  return quint32(m_panel->winId());
}

std::optional<QRect> WindowManagerPickerPanelController::visibleFrame() const {
  if (!m_panel || !m_panel->isVisible()) return std::nullopt;
  const qreal ratio = m_panel->devicePixelRatioF();
  const QRect frame = m_panel->frameGeometry();
  return QRectF(QPointF(frame.topLeft()) * ratio, QSizeF(frame.size()) * ratio).toAlignedRect();
}

void WindowManagerPickerPanelController::show(WindowManagerOverlayModel& model, Callback onConfirm,
                                              Callback onDismissWithoutSelection) {
  m_onConfirm = std::move(onConfirm);
  m_onDismissWithoutSelection = std::move(onDismissWithoutSelection);
  m_hostedModel = &model;
  m_suppressCloseCallback = false;
  const bool visible = m_panel && m_panel->isVisible();
  if (!m_panel) {
    m_panel = new WindowManagerPickerPanel;
    new QVBoxLayout(m_panel);
    m_panel->layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_panel, &WindowManagerPickerPanel::moved, this, [this] {
      if (m_panel && m_panel->isVisible()) saveFrame(m_panel->geometry());
    });
    connect(m_panel, &WindowManagerPickerPanel::frameChanged, this, [this] {
      if (!m_frameChanged) return;
      if (const std::optional<QRect> frame = visibleFrame()) m_frameChanged(*frame);
    });
    connect(m_panel, &WindowManagerPickerPanel::closing, this, [this] {
      if (!m_panel) return;
      saveFrame(m_panel->geometry());
      removeKeyMonitor();
      if (!m_suppressCloseCallback && m_onDismissWithoutSelection) m_onDismissWithoutSelection();
    });
    ThemedRoot::install(m_panel, AppSettings::shared());
  }
  if (m_view) m_view->deleteLater();
  QPointer<WindowManagerPickerPanelController> self(this);
  m_view = new WindowManagerPickerView(
      model, [self] { if (self && self->m_onConfirm) self->m_onConfirm(); },
      [self] { if (self) self->cancel(); }, m_panel);
  m_panel->layout()->addWidget(m_view);
  if (visible) return;  // the new content replaces the old in place

  if (!restoreSavedFrame(*m_panel)) placeOnPointerScreen(*m_panel);
  m_panel->setFixedSize(m_panel->size());
  installKeyMonitor();
  PickerPanelFrame::present(*m_panel);
}

void WindowManagerPickerPanelController::hidePanel() {
  if (!m_panel || !m_panel->isVisible()) return;
  saveFrame(m_panel->geometry());
  m_suppressCloseCallback = true;
  removeKeyMonitor();
  m_panel->hide();
}

void WindowManagerPickerPanelController::hide() {
  hidePanel();
  removeKeyMonitor();
  // The next picker gets a fresh panel; the view goes on a later turn, it may be on the stack.
  if (m_panel) {
    m_suppressCloseCallback = true;
    m_panel->deleteLater();
    m_panel = nullptr;
    m_view = nullptr;
  }
  m_onConfirm = nullptr;
  m_onDismissWithoutSelection = nullptr;
  m_frameChanged = nullptr;
}

void WindowManagerPickerPanelController::cancel() {
  hidePanel();
  if (Callback dismiss = m_onDismissWithoutSelection) dismiss();
}

void WindowManagerPickerPanelController::installKeyMonitor() {
  removeKeyMonitor();
  m_keyMonitor = this;
  qApp->installEventFilter(this);
}

void WindowManagerPickerPanelController::removeKeyMonitor() {
  if (!m_keyMonitor) return;
  qApp->removeEventFilter(this);
  m_keyMonitor = nullptr;
}

bool WindowManagerPickerPanelController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !m_keyMonitor || !m_panel) return QObject::eventFilter(watched, event);
  // Keys typed in another window of ours stay there.
  if (QApplication::activeWindow() != m_panel.data()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    if (m_hostedModel && !m_hostedModel->selectedWindowIDs().isEmpty() && m_onConfirm) {
      Callback confirm = m_onConfirm;
      confirm();
      return true;
    }
    return false;
  }
  if (key->key() == Qt::Key_Escape) {
    hidePanel();
    if (Callback dismiss = m_onDismissWithoutSelection) dismiss();
    return true;
  }
  return false;
}

void WindowManagerPickerPanelController::saveFrame(const QRectF& frame) {
  PickerPanelFrame::save(*m_defaults, kFrameKey, frame);
}

std::optional<QRectF> WindowManagerPickerPanelController::usableFrame(const QString& saved,
                                                                      const QList<QRectF>& availableAreas) {
  const std::optional<QRectF> parsed = WindowFrameString::decode(saved);
  if (!parsed) return std::nullopt;
  QRectF frame(parsed->topLeft(), QSizeF(qMax<double>(parsed->width(), WindowManagerPickerPanel::kWidth),
                                         qMax<double>(parsed->height(), WindowManagerPickerPanel::kHeight)));
  if (frameMeetsAScreen(frame, availableAreas, kOnScreenMargin)) return frame;
  return std::nullopt;
}

bool WindowManagerPickerPanelController::restoreSavedFrame(QWidget& panel) {
  return PickerPanelFrame::restore(*m_defaults, kFrameKey, &usableFrame, panel);
}

void WindowManagerPickerPanelController::placeOnPointerScreen(QWidget& panel) {
  PickerPanelFrame::placeOnPointerScreen(panel);
}
