#include "capture/screencapture-tool/selection_overlay_window.h"

#include "capture/screencapture-tool/screen_snapshot.h"
#include "platform/desktop/x11_key_modifiers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// A press that moves less than this is a click on a window, not the start of a region.
constexpr int kDragThreshold = 3;
const QColor kVeil(0, 0, 0, 110);
const QColor kAccent(64, 156, 255);
}  // namespace

SelectionSession::SelectionSession(const ScreenSnapshot& snapshot, std::vector<LocatedWindow> windows, QObject* parent)
    : QObject(parent), m_snapshot(snapshot), m_windows(std::move(windows)) {}

SelectionSession::~SelectionSession() {
  for (auto* overlay : m_overlays) delete overlay;
  if (m_keySymbols) xcb_key_symbols_free(m_keySymbols);
}

void SelectionSession::start() {
  m_pointer = QCursor::pos();
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && !m_recordingKeys.empty())
    m_keySymbols = xcb_key_symbols_alloc(x11->connection());
  for (QScreen* screen : QGuiApplication::screens()) {
    auto* overlay = new SelectionOverlayWindow(*this, screen->geometry());
    overlay->setGeometry(screen->geometry());
    overlay->show();
    m_overlays.push_back(overlay);
  }
  // The overlays bypass the window manager, so focus is not given to them: take the keyboard so
  // that Escape reaches us wherever the pointer is.
  if (!m_overlays.empty()) {
    m_overlays.front()->activateWindow();
    m_overlays.front()->grabKeyboard();
  }
}

std::optional<QRect> SelectionSession::hoveredWindow() const {
  if (m_dragging) return std::nullopt;
  if (auto w = X11WindowLocator::windowAt(m_windows, m_pointer)) return w->frame;
  return std::nullopt;
}

void SelectionSession::press(const QPoint& global) {
  m_pressAt = global;
  m_pointer = global;
  m_dragging = false;
  m_selection = {};
}

void SelectionSession::move(const QPoint& global, bool buttonDown) {
  m_pointer = global;
  if (buttonDown && m_pressAt) {
    const QPoint delta = global - *m_pressAt;
    if (!m_dragging && (qAbs(delta.x()) > kDragThreshold || qAbs(delta.y()) > kDragThreshold)) m_dragging = true;
    if (m_dragging) {
      m_selection = QRect(QPoint(qMin(global.x(), m_pressAt->x()), qMin(global.y(), m_pressAt->y())),
                          QSize(qAbs(delta.x()), qAbs(delta.y())));
    }
  }
  refresh();
}

void SelectionSession::release(const QPoint& global) {
  if (!m_pressAt) return;
  move(global, true);
  m_pressAt.reset();
  if (m_dragging) {
    m_dragging = false;
    if (m_selection.width() > 0 && m_selection.height() > 0)
      finish({SelectionResult::Kind::region, m_selection, 0});
    return;
  }
  // A click: the window under the pointer. A click on bare desktop keeps the selection open.
  if (auto w = X11WindowLocator::windowAt(m_windows, global)) finish({SelectionResult::Kind::window, w->frame, w->id});
}

void SelectionSession::cancel() { finish({}); }

bool SelectionSession::key(quint32 keycode, quint32 state, bool pressed, bool autoRepeat) {
  if (m_heldKey && m_heldKey->first == keycode) {
    if (!pressed && !autoRepeat) {
      SelectionResult cancelled;
      cancelled.handOn = m_heldKey->second;
      finish(cancelled);
    }
    return true;
  }
  if (!pressed || !m_keySymbols || keycode == 0 || keycode > 255) return false;
  const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(m_keySymbols, xcb_keycode_t(keycode), 0);
  const quint8 modifiers = x11KeyModifierFlags(state);
  for (const RecordingKey& binding : m_recordingKeys) {
    if (binding.keysym != keysym || binding.modifiers != modifiers) continue;
    m_heldKey.emplace(keycode, binding);
    return true;
  }
  return false;
}

void SelectionSession::finish(const SelectionResult& result) {
  if (m_done) return;
  m_done = true;
  for (auto* overlay : m_overlays) {
    overlay->releaseKeyboard();
    overlay->hide();
  }
  emit finished(result);
}

void SelectionSession::refresh() {
  for (auto* overlay : m_overlays) overlay->update();
}

SelectionOverlayWindow::SelectionOverlayWindow(SelectionSession& session, const QRect& screenGeometry)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::Tool),
      m_session(session),
      m_screenGeometry(screenGeometry) {
  setWindowTitle(QStringLiteral("quillora-screencapture selection"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QPoint SelectionOverlayWindow::toGlobal(const QPointF& local) const {
  return m_screenGeometry.topLeft() + local.toPoint();
}

void SelectionOverlayWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect screenArea = m_screenGeometry;
  const QImage& image = m_session.snapshot().image();
  painter.drawImage(rect(), image, screenArea.translated(-m_session.snapshot().bounds().topLeft()));

  QRect highlight = m_session.selection();
  const bool isRegion = !highlight.isEmpty();
  if (!isRegion) highlight = m_session.hoveredWindow().value_or(QRect());
  const QRect local = highlight.translated(-screenArea.topLeft());

  QRegion veil(rect());
  if (!local.isEmpty()) veil -= QRegion(local);
  painter.setClipRegion(veil);
  painter.fillRect(rect(), kVeil);
  painter.setClipping(false);
  if (local.isEmpty()) return;

  painter.setPen(QPen(kAccent, isRegion ? 1 : 3));
  painter.setBrush(isRegion ? Qt::NoBrush : QBrush(QColor(64, 156, 255, 50)));
  painter.drawRect(local.adjusted(0, 0, -1, -1));
  if (!isRegion) return;

  // The size readout sits under the region's lower right corner, or inside it near the screen edge.
  const QString size = QStringLiteral("%1 × %2").arg(highlight.width()).arg(highlight.height());
  QFont font = painter.font();
  font.setPointSizeF(11);
  painter.setFont(font);
  const QRect text = painter.fontMetrics().boundingRect(size).adjusted(-6, -3, 6, 3);
  QRect label(local.bottomRight() + QPoint(-text.width(), 6), text.size());
  if (!rect().contains(label)) label.moveBottomRight(local.bottomRight() - QPoint(4, 4));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 180));
  painter.drawRoundedRect(label, 4, 4);
  painter.setPen(Qt::white);
  painter.drawText(label, Qt::AlignCenter, size);
}

void SelectionOverlayWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_session.press(toGlobal(event->position()));
}

void SelectionOverlayWindow::mouseMoveEvent(QMouseEvent* event) {
  m_session.move(toGlobal(event->position()), event->buttons() & Qt::LeftButton);
}

void SelectionOverlayWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_session.release(toGlobal(event->position()));
}

void SelectionOverlayWindow::keyPressEvent(QKeyEvent* event) {
  if (m_session.key(event->nativeScanCode(), event->nativeModifiers(), true, event->isAutoRepeat())) return;
  if (event->key() == Qt::Key_Escape) m_session.cancel();
  else QWidget::keyPressEvent(event);
}

void SelectionOverlayWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!m_session.key(event->nativeScanCode(), event->nativeModifiers(), false, event->isAutoRepeat()))
    QWidget::keyReleaseEvent(event);
}
