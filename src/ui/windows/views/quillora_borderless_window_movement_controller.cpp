#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "ui/windows/quillora_window_resize_edge_providing.h"
#include "ui/windows/window_frame_constraint.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace movement_controller_detail {

// The accessibility roles of things the user operates: a press on one is never a window drag.
const QSet<QAccessible::Role>& interactiveRoles() {
  static const QSet<QAccessible::Role> roles{
      QAccessible::PushButton,   QAccessible::ButtonMenu,  QAccessible::ButtonDropDown, QAccessible::ButtonDropGrid,
      QAccessible::RadioButton,  QAccessible::CheckBox,    QAccessible::Slider,         QAccessible::EditableText,
      QAccessible::ComboBox,     QAccessible::Link,        QAccessible::SpinBox,        QAccessible::ColorChooser,
      QAccessible::ScrollBar,    QAccessible::PopupMenu,   QAccessible::MenuBar,        QAccessible::MenuItem,
      QAccessible::Indicator,    QAccessible::Grip,        QAccessible::Splitter,       QAccessible::List,
      QAccessible::ListItem,     QAccessible::Table,       QAccessible::Tree,           QAccessible::TreeItem,
      QAccessible::Row,          QAccessible::Cell,        QAccessible::Column,         QAccessible::ColumnHeader,
      QAccessible::RowHeader,    QAccessible::ProgressBar, QAccessible::Clock,          QAccessible::Dial,
      QAccessible::PageTab,      QAccessible::PageTabList, QAccessible::HotkeyField,    QAccessible::ComboBox};
  return roles;
}

bool isControlWidget(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// The role of the innermost accessible element of `widget` at the global point (rows and cells
// of item views included).
std::optional<QAccessible::Role> roleAt(QWidget* widget, const QPoint& global) {
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
  if (!element) return std::nullopt;
  for (int depth = 0; depth < 8; ++depth) {
    QAccessibleInterface* child = element->childAt(global.x(), global.y());
    if (!child || child == element) break;
    element = child;
  }
  return element->role();
}

std::optional<QAccessible::Role> roleOf(QWidget* widget) {
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
  return element ? std::optional<QAccessible::Role>(element->role()) : std::nullopt;
}

bool isDragHandle(const QWidget* w) {
  return w->property(QuilloraBorderlessWindowMovementController::kDragHandleProperty).toBool();
}

// Depth first from `view`, skipping hidden views and views away from the point: a view marked
// as a drag handle counts when what it shows at the point is itself or another drag handle.
bool findsDragHandle(QWidget* view, const QPoint& global) {
  if (!view->isVisible() || !view->rect().contains(view->mapFromGlobal(global))) return false;
  if (isDragHandle(view)) {
    QWidget* hit = view->childAt(view->mapFromGlobal(global));
    if (!hit || isDragHandle(hit)) return true;
  }
  for (QObject* child : view->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && !w->isWindow() && findsDragHandle(w, global)) return true;
  }
  return false;
}

QuilloraWindowResizeEdgeProviding* resizeEdgeProvider(QWidget* window) {
  if (auto* provider = dynamic_cast<QuilloraWindowResizeEdgeProviding*>(window)) return provider;
  for (QObject* child : window->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    if (auto* provider = dynamic_cast<QuilloraWindowResizeEdgeProviding*>(w)) return provider;
  }
  return nullptr;
}

bool isResizable(const QWidget* window) {
  return window->minimumSize() != window->maximumSize();
}

QList<QRectF> availableScreenAreas() {
  QList<QRectF> areas;
  for (QScreen* screen : QGuiApplication::screens()) areas << QRectF(screen->availableGeometry());
  return areas;
}

}  // namespace movement_controller_detail

using namespace movement_controller_detail;

const char* const QuilloraBorderlessWindowMovementController::kDragHandleProperty = "quilloraDragHandle";
const char* const QuilloraBorderlessWindowMovementController::kMovementSuppressedProperty = "quilloraMovementSuppressed";

QuilloraBorderlessWindowMovementController& QuilloraBorderlessWindowMovementController::shared() {
  static auto* instance = new QuilloraBorderlessWindowMovementController(
      [] { return hidePoppedOutSettingsSlicesFromCaptures(AppSettings::shared()); },
      CaptureExclusionRegistry::shared());
  return *instance;
}

QuilloraBorderlessWindowMovementController::QuilloraBorderlessWindowMovementController(
    std::function<bool()> hidesSettingsSlices, CaptureExclusionRegistry& exclusions, QObject* parent)
    : QObject(parent), m_hidesSettingsSlices(std::move(hidesSettingsSlices)), m_exclusions(exclusions) {}

QuilloraBorderlessWindowMovementController::~QuilloraBorderlessWindowMovementController() {
  if (SettingsSliceCaptureSharing::installed() == this) SettingsSliceCaptureSharing::install(nullptr);
  for (Entry& entry : m_entries) disconnect(entry.lifetime);
}

void QuilloraBorderlessWindowMovementController::registerWindow(QWidget* window, bool allowsBackgroundDrag,
                                                                bool appliesSettingsSliceCaptureSharing,
                                                                DragActiveChange onDragActiveChange) {
  if (!window) return;
  window = window->window();
  Entry entry;
  entry.window = window;
  entry.allowsBackgroundDrag = allowsBackgroundDrag;
  entry.appliesSettingsSliceCaptureSharing = appliesSettingsSliceCaptureSharing;
  entry.onDragActiveChange = std::move(onDragActiveChange);
  if (auto existing = m_entries.find(window); existing != m_entries.end()) {
    entry.baselineExcluded = existing->baselineExcluded;
    entry.windowId = existing->windowId;
    disconnect(existing->lifetime);
  } else {
    // A window without a native window yet has no id the exclusions could hold.
    const auto id = quint32(window->internalWinId());
    entry.baselineExcluded = id && m_exclusions.windows().contains(id);
  }
  const QWidget* identifier = window;
  entry.lifetime = connect(window, &QObject::destroyed, this, [this, identifier] { forgetWindow(identifier); });
  Entry& stored = m_entries.insert(identifier, std::move(entry)).value();
  if (stored.appliesSettingsSliceCaptureSharing && m_hidesSettingsSlices)
    applySettingsSliceCaptureSharing(stored, m_hidesSettingsSlices());
  installMonitorsIfNeeded();
}

void QuilloraBorderlessWindowMovementController::unregisterWindow(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (m_dragSession && m_dragSession->identifier == window) endDrag(false);
  auto it = m_entries.find(window);
  if (it == m_entries.end()) return;
  disconnect(it->lifetime);
  m_entries.erase(it);
}

bool QuilloraBorderlessWindowMovementController::isRegistered(const QWidget* window) const {
  return window && m_entries.contains(window->window());
}

void QuilloraBorderlessWindowMovementController::forgetWindow(const QWidget* identifier) {
  auto it = m_entries.find(identifier);
  if (it != m_entries.end()) {
    // An exclusion this mover added goes with the window: its id may be handed out again.
    if (it->appliesSettingsSliceCaptureSharing && !it->baselineExcluded && it->windowId)
      m_exclusions.unregisterWindow(it->windowId);
    m_entries.erase(it);
  }
  if (m_dragSession && m_dragSession->identifier == identifier) {
    const DragSession session = *m_dragSession;
    m_dragSession.reset();
    if (session.notifiedDrag && session.onDragActiveChange) session.onDragActiveChange(false);
  }
}

void QuilloraBorderlessWindowMovementController::applySettingsSliceCaptureSharing(Entry& entry, bool hidden) {
  if (!entry.appliesSettingsSliceCaptureSharing || !entry.window) return;
  // The X id is what the exclusions know the window by (the native window is created if needed).
  entry.windowId = quint32(entry.window->winId());
  const bool excluded = m_exclusions.windows().contains(entry.windowId);
  const bool wanted = hidden || entry.baselineExcluded;
  if (wanted && !excluded) m_exclusions.registerWindow(entry.windowId);
  else if (!wanted && excluded) m_exclusions.unregisterWindow(entry.windowId);
}

void QuilloraBorderlessWindowMovementController::applySettingsSliceCaptureSharingToAll(bool hidden) {
  for (Entry& entry : m_entries) applySettingsSliceCaptureSharing(entry, hidden);
}

void QuilloraBorderlessWindowMovementController::installMonitorsIfNeeded() {
  if (!m_eventMonitorInstalled && QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    m_eventMonitorInstalled = true;
  }
  if (!m_screenObserverInstalled && qGuiApp) {
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
      observeScreen(screen);
      screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &QuilloraBorderlessWindowMovementController::screensChanged);
    for (QScreen* screen : QGuiApplication::screens()) observeScreen(screen);
    m_screenObserverInstalled = true;
  }
}

void QuilloraBorderlessWindowMovementController::observeScreen(QScreen* screen) {
  connect(screen, &QScreen::availableGeometryChanged, this, &QuilloraBorderlessWindowMovementController::screensChanged);
  connect(screen, &QScreen::geometryChanged, this, &QuilloraBorderlessWindowMovementController::screensChanged);
}

// Qt may still list a screen that is going away, and moves windows off it itself: the windows
// are re-placed one turn later, once, however many changes came together.
void QuilloraBorderlessWindowMovementController::screensChanged() {
  if (m_replacementPending) return;
  m_replacementPending = true;
  QTimer::singleShot(0, this, [this] {
    m_replacementPending = false;
    replaceOnScreens();
  });
}

void QuilloraBorderlessWindowMovementController::replaceOnScreens() {
  const QList<QRectF> screens = availableScreenAreas();
  for (const Entry& entry : std::as_const(m_entries)) {
    QWidget* window = entry.window;
    if (!window || !window->isVisible() || isMovementSuppressed(window)) continue;
    if (m_dragSession && m_dragSession->identifier == window) continue;
    const QRect frame = window->frameGeometry();
    setFrame(window, ::constrainedFrame(QRectF(frame), screens, kMinimumVisibleWidth, kMinimumVisibleHeight).toRect());
  }
}

QRect QuilloraBorderlessWindowMovementController::constrainedFrame(const QRect& frame) {
  return ::constrainedFrame(QRectF(frame), availableScreenAreas(), kMinimumVisibleWidth, kMinimumVisibleHeight)
      .toRect();
}

void QuilloraBorderlessWindowMovementController::setFrame(QWidget* window, const QRect& frame) {
  if (frame.topLeft() != window->frameGeometry().topLeft()) window->move(frame.topLeft());
}

void QuilloraBorderlessWindowMovementController::setMovementSuppressed(QWidget* window, bool suppressed) {
  if (window) window->window()->setProperty(kMovementSuppressedProperty, suppressed);
}

bool QuilloraBorderlessWindowMovementController::isMovementSuppressed(const QWidget* window) {
  return window && window->window()->property(kMovementSuppressedProperty).toBool();
}

QuilloraBorderlessWindowMovementController::DragKind QuilloraBorderlessWindowMovementController::dragKind(
    QWidget* window, const QPoint& globalPosition) const {
  const auto it = m_entries.constFind(window);
  if (!window || it == m_entries.constEnd()) return DragKind::none;
  const Entry& entry = *it;
  QWindow* handle = window->windowHandle();
  if (!window->isVisible() || window->testAttribute(Qt::WA_TransparentForMouseEvents) ||
      (handle && handle->flags().testFlag(Qt::WindowTransparentForInput)))
    return DragKind::none;

  const QPoint location = window->mapFromGlobal(globalPosition);
  if (QuilloraWindowResizeEdgeProviding* provider = resizeEdgeProvider(window)) {
    if (provider->isUserResizing() || provider->isResizeEdge(location)) return DragKind::none;
  } else if (window->windowFlags().testFlag(Qt::FramelessWindowHint) && isResizable(window)) {
    // Nothing draws a resize border around a frameless window: its outer band is kept for one.
    if (!window->rect().adjusted(kResizeBorder, kResizeBorder, -kResizeBorder, -kResizeBorder).contains(location))
      return DragKind::none;
  }

  QWidget* hit = window->childAt(location);
  if (!hit) hit = window;
  for (QWidget* w = hit; w && w != window; w = w->parentWidget())
    if (isControlWidget(w)) return DragKind::none;

  const std::optional<QAccessible::Role> role = roleAt(hit, globalPosition);
  if (role && interactiveRoles().contains(*role)) return DragKind::none;

  if (findsDragHandle(window, globalPosition)) return DragKind::exclusive;
  if (!entry.allowsBackgroundDrag) return DragKind::none;

  QWidget* ancestor = hit;
  for (int i = 0; ancestor && ancestor != window && i <= kAncestorsExamined; ++i, ancestor = ancestor->parentWidget()) {
    if (qobject_cast<QAbstractScrollArea*>(ancestor)) return DragKind::none;
    if (i > 0) {
      const std::optional<QAccessible::Role> ancestorRole = roleOf(ancestor);
      if (ancestorRole && (*ancestorRole == QAccessible::Window || *ancestorRole == QAccessible::Application)) break;
      if (ancestorRole && interactiveRoles().contains(*ancestorRole)) return DragKind::none;
    }
  }
  return DragKind::armedBackground;
}

QuilloraBorderlessWindowMovementController::Entry* QuilloraBorderlessWindowMovementController::entryForWindow(
    const QWindow* window) {
  for (Entry& entry : m_entries)
    if (entry.window && entry.window->windowHandle() == window) return &entry;
  return nullptr;
}

bool QuilloraBorderlessWindowMovementController::eventFilter(QObject* watched, QEvent* event) {
  // Each mouse event reaches the filter twice, for the native window and then for the widget
  // under the pointer: the first sighting decides, and withholding it keeps it from the widget.
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ||
       type == QEvent::MouseButtonDblClick) &&
      watched->isWindowType())
    return handleMouseEvent(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event));
  return QObject::eventFilter(watched, event);
}

bool QuilloraBorderlessWindowMovementController::handleMouseEvent(QWindow* target, QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (event->button() != Qt::LeftButton) return false;
      if (m_dragSession) endDrag(m_dragSession->notifiedDrag);  // a release went missing
      Entry* entry = entryForWindow(target);
      if (!entry) return false;
      return handlePress(entry->window, *entry, global);
    }
    case QEvent::MouseButtonDblClick:
      // The second press of a double click on a handle belongs to the drag as the first did.
      return event->button() == Qt::LeftButton && m_dragSession && m_dragSession->kind == DragKind::exclusive;
    case QEvent::MouseMove: {
      if (!m_dragSession || !event->buttons().testFlag(Qt::LeftButton)) return false;
      DragSession& session = *m_dragSession;
      QWidget* window = session.window;
      if (!window) {
        const DragSession lost = session;
        m_dragSession.reset();
        if (lost.notifiedDrag && lost.onDragActiveChange) lost.onDragActiveChange(false);
        return false;
      }
      if (isMovementSuppressed(window)) return session.kind == DragKind::exclusive;
      if (!session.moved) {
        const QPoint delta = global - session.startMouse;
        if (std::hypot(double(delta.x()), double(delta.y())) < kDragStartDistance)
          return session.kind == DragKind::exclusive;
        session.moved = true;
      }
      if (session.kind == DragKind::armedBackground) {
        session.kind = DragKind::exclusive;
        session.notifiedDrag = true;
        if (session.onDragActiveChange) session.onDragActiveChange(true);
        if (!m_dragSession || !m_dragSession->window) return true;  // the callback ended it
      }
      const QRect frame = constrainedFrame(session.startFrame.translated(global - session.startMouse));
      setFrame(window, frame);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!m_dragSession || event->button() != Qt::LeftButton) return false;
      if (m_dragSession->kind == DragKind::exclusive) {
        endDrag(true);
        return true;
      }
      m_dragSession.reset();  // the press was an ordinary click
      return false;
    }
    default:
      return false;
  }
}

bool QuilloraBorderlessWindowMovementController::handlePress(QWidget* window, Entry& entry, const QPoint& globalPosition) {
  const DragKind kind = dragKind(window, globalPosition);
  if (kind == DragKind::none) return false;
  const bool suppressed = isMovementSuppressed(window);
  if (!suppressed) {
    DragSession session;
    session.identifier = window;
    session.window = window;
    session.kind = kind;
    session.startMouse = globalPosition;
    session.startFrame = window->frameGeometry();
    session.wasKey = window->isActiveWindow();
    session.wasVisible = window->isVisible();
    session.onDragActiveChange = entry.onDragActiveChange;
    m_dragSession = session;
    if (kind == DragKind::exclusive) {
      m_dragSession->notifiedDrag = true;
      if (session.onDragActiveChange) session.onDragActiveChange(true);
    }
  }
  return kind == DragKind::exclusive;
}

void QuilloraBorderlessWindowMovementController::endDrag(bool restoreFocus) {
  if (!m_dragSession) return;
  const DragSession session = *m_dragSession;
  m_dragSession.reset();
  if (session.notifiedDrag && session.onDragActiveChange) session.onDragActiveChange(false);
  QWidget* window = session.window;
  if (!window) return;
  if (!isMovementSuppressed(window)) setFrame(window, constrainedFrame(window->frameGeometry()));
  if (!restoreFocus) return;
  if (session.wasVisible && !window->isVisible()) {
    window->show();
    window->raise();
  }
  if (session.wasKey && !window->isActiveWindow() && window->isVisible() &&
      !window->testAttribute(Qt::WA_ShowWithoutActivating))
    window->activateWindow();
}
