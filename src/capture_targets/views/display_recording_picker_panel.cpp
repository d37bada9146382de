#include "capture_targets/views/display_recording_picker_panel.h"

#include "ui/windows/views/frameless_resize_edges.h"

#include "capture_targets/views/display_recording_picker_view.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/window_frame_constraint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

DisplayRecordingPickerPanel::DisplayRecordingPickerPanel(QWidget* parent)
    : PickerPanelWindow(QStringLiteral("DisplayRecordingPickerPanel"), QStringLiteral("Focus Display"), parent) {
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kWidth, kHeight);
  m_resizeSettle = new QTimer(this);
  m_resizeSettle->setSingleShot(true);
  m_resizeSettle->setInterval(kResizeSettleMs);
  connect(m_resizeSettle, &QTimer::timeout, this, [this] {
    m_resizing = false;
    if (isVisible()) emit resizeEnded();
  });
}

Qt::Edges DisplayRecordingPickerPanel::edgesAt(const QPoint& p) const {
  return FramelessResizeEdges::at(this, p, kResizeBand);
}

void DisplayRecordingPickerPanel::mousePressEvent(QMouseEvent* event) {
  if (FramelessResizeEdges::startOnPress(this, event, kResizeBand)) {
    m_resizing = true;
    event->accept();
    return;
  }
  PickerPanelWindow::mousePressEvent(event);
}

void DisplayRecordingPickerPanel::resizeEvent(QResizeEvent* event) {
  PickerPanelWindow::resizeEvent(event);
  if (isVisible()) {
    m_resizing = true;
    m_resizeSettle->start();
  }
}

DisplayRecordingPickerPanelController::DisplayRecordingPickerPanelController(UserDefaults* defaults)
    : m_defaults(defaults ? defaults : &UserDefaults::standard()) {
  m_panel = new DisplayRecordingPickerPanel;
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(m_panel, &DisplayRecordingPickerPanel::moved, this, [this] {
    if (m_panel && m_panel->isVisible()) saveFrame(m_panel->geometry());
  });
  connect(m_panel, &DisplayRecordingPickerPanel::frameChanged, this, [this] {
    if (!m_frameChanged) return;
    if (const std::optional<QRect> frame = visibleFrame()) m_frameChanged(*frame);
  });
  connect(m_panel, &DisplayRecordingPickerPanel::resizeEnded, this, [this] {
    if (m_panel) saveFrame(m_panel->geometry());
  });
  connect(m_panel, &DisplayRecordingPickerPanel::closing, this, [this] {
    if (!m_panel) return;
    saveFrame(m_panel->geometry());
    removeKeyMonitor();
    if (!m_suppressCloseCallback && m_onDismissWithoutSelection) {
      Callback dismiss = m_onDismissWithoutSelection;
      dismiss();
    }
  });
  ThemedRoot::install(m_panel, AppSettings::shared());
}

DisplayRecordingPickerPanelController::~DisplayRecordingPickerPanelController() {
  removeKeyMonitor();
  m_suppressCloseCallback = true;
  delete m_panel;
}

std::optional<quint32> DisplayRecordingPickerPanelController::visibleWindowID() const {
  if (!m_panel || !m_panel->isVisible()) return std::nullopt;
  return quint32(m_panel->winId());
}

std::optional<QRect> DisplayRecordingPickerPanelController::visibleFrame() const {
  if (!m_panel || !m_panel->isVisible()) return std::nullopt;
  const QRect frame = m_panel->frameGeometry();
  const qreal ratio = m_panel->devicePixelRatioF();
  return QRectF(QPointF(frame.topLeft()) * ratio, QSizeF(frame.size()) * ratio).toAlignedRect();
}

void DisplayRecordingPickerPanelController::show(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent,
                                                 bool autoConfirmOnCardTap, Callback onConfirm, Callback onCancel,
                                                 Callback onDismissWithoutSelection) {
  m_onConfirm = std::move(onConfirm);
  m_onDismissWithoutSelection = std::move(onDismissWithoutSelection);
  m_suppressCloseCallback = false;
  m_model = &model;
  if (!m_panel) return;
  if (m_view) m_view->deleteLater();
  QPointer<DisplayRecordingPickerPanelController> self(this);
  m_view = new DisplayRecordingPickerView(
      model, intent, autoConfirmOnCardTap, [self] { if (self && self->m_onConfirm) self->m_onConfirm(); },
      std::move(onCancel), m_panel);
  m_panel->layout()->addWidget(m_view);
  if (m_panel->isVisible()) return;

  if (!restoreSavedFrame(*m_panel)) placeOnPointerScreen(*m_panel);
  installKeyMonitor();
  PickerPanelFrame::present(*m_panel);
}

void DisplayRecordingPickerPanelController::hidePanel() {
  if (!m_panel || !m_panel->isVisible()) return;
  saveFrame(m_panel->geometry());
  m_suppressCloseCallback = true;
  removeKeyMonitor();
  m_panel->hide();
}

void DisplayRecordingPickerPanelController::close() {
  hidePanel();
  removeKeyMonitor();
  m_frameChanged = nullptr;
  m_onConfirm = nullptr;
  m_onDismissWithoutSelection = nullptr;
}

void DisplayRecordingPickerPanelController::installKeyMonitor() {
  removeKeyMonitor();
  m_keyMonitor = true;
  qApp->installEventFilter(this);
}

void DisplayRecordingPickerPanelController::removeKeyMonitor() {
  if (!m_keyMonitor) return;
  qApp->removeEventFilter(this);
  m_keyMonitor = false;
}

bool DisplayRecordingPickerPanelController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !m_keyMonitor || !m_panel) return QObject::eventFilter(watched, event);
  // Keys typed in another of our windows stay there.
  if (QApplication::activeWindow() != m_panel.data()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    hidePanel();
    if (Callback dismiss = m_onDismissWithoutSelection) dismiss();
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Return in the name field only commits the name.
    if (qobject_cast<QLineEdit*>(watched) || qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
    if (m_model && m_model->selectedDisplayID() && m_onConfirm) {
      Callback confirm = m_onConfirm;
      confirm();
      return true;
    }
  }
  return false;
}

void DisplayRecordingPickerPanelController::saveFrame(const QRectF& frame) {
  PickerPanelFrame::save(*m_defaults, kFrameKey, frame);
}

std::optional<QRectF> DisplayRecordingPickerPanelController::usableFrame(const QString& saved,
                                                                         const QList<QRectF>& availableAreas) {
  const std::optional<QRectF> frame = WindowFrameString::decode(saved);
  if (!frame) return std::nullopt;
  if (frame->width() < DisplayRecordingPickerPanel::kMinWidth || frame->height() < DisplayRecordingPickerPanel::kMinHeight)
    return std::nullopt;
  if (!frameMeetsAScreen(*frame, availableAreas, kOnScreenMargin)) return std::nullopt;
  return frame;
}

bool DisplayRecordingPickerPanelController::restoreSavedFrame(QWidget& panel) {
  return PickerPanelFrame::restore(*m_defaults, kFrameKey, &usableFrame, panel);
}

void DisplayRecordingPickerPanelController::placeOnPointerScreen(QWidget& panel) {
  PickerPanelFrame::placeOnPointerScreen(panel);
}
