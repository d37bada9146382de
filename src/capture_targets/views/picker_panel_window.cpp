#include "capture_targets/views/picker_panel_window.h"

#include "capture_targets/views/picker_view_parts.h"
#include "platform/desktop/x11_all_workspaces.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/rounded_card_cutter.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

PickerPanelWindow::PickerPanelWindow(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(objectName);
  setWindowTitle(title);
  setAttribute(Qt::WA_TranslucentBackground);
  // Its view paints the rounded panel corner to corner: without a compositing manager the see-through
  // corners would show black, so the window is cut to the panel and the screen shows there.
  new RoundedCardCutter(this, PickerViewParts::kPanelRadius);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The background (anything that is not a control) drags the panel, and it stays on a screen.
  QuilloraBorderlessWindowMovementController::shared().registerWindow(this, /*allowsBackgroundDrag*/ true);
}

void PickerPanelWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!isVisible()) return;
  emit moved();
  emit frameChanged();
}

void PickerPanelWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) emit frameChanged();
}

void PickerPanelWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

namespace PickerPanelFrame {

void save(UserDefaults& defaults, const QString& key, const QRectF& frame) {
  defaults.set(key, WindowFrameString::encode(frame));
}

bool restore(UserDefaults& defaults, const QString& key, UsableFrame usable, QWidget& panel) {
  const std::optional<QString> saved = defaults.stringValue(key);
  if (!saved) return false;
  QList<QRectF> areas;
  for (QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  const std::optional<QRectF> frame = usable(*saved, areas);
  if (!frame) return false;
  panel.setGeometry(frame->toRect());
  return true;
}

void placeOnPointerScreen(QWidget& panel) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  WindowPlacement::centreOnScreen(&panel, screen);
}

void present(QWidget& panel) {
  panel.winId();  // the native window exists before it is mapped
  X11AllWorkspaces::showOnAllWorkspaces(panel.windowHandle());
  panel.show();
  panel.raise();
  panel.activateWindow();
}

}  // namespace PickerPanelFrame
