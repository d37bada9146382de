#include "recording/overlays/views/floating_overlay_window.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/desktop/x11_application_connection.h"
#include "ui/windows/views/all_workspaces_keeper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>

namespace FloatingOverlayWindow {

void configure(QWidget* window, const QString& identifier, CaptureExclusionRegistry& exclusions,
               const Options& options) {
  window->setObjectName(identifier);
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
  if (options.transparentForInput) flags |= Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
  window->setWindowFlags(flags);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
  if (options.transparentForInput) window->setAttribute(Qt::WA_TransparentForMouseEvents);
  keepOnAllWorkspaces(window);
  new CaptureExclusionKeeper(window, exclusions, options.exclusionKind);
  if (options.cornerRadius > 0) new RoundedCardCutter(window, options.cornerRadius);
}

}  // namespace FloatingOverlayWindow

RoundedCardCutter::RoundedCardCutter(QWidget* window, double radius) : QObject(window), m_window(window), m_radius(radius) {
  window->installEventFilter(this);
}

bool RoundedCardCutter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) cut();
  return QObject::eventFilter(watched, event);
}

void RoundedCardCutter::cut() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // Asked on every show: a compositing manager may have come or gone since the last one.
  QRegion mask;
  if (!X11ApplicationConnection::compositingManagerRunning()) {
    QPainterPath card;
    card.addRoundedRect(QRectF(m_window->rect()), m_radius, m_radius);
    mask = QRegion(card.toFillPolygon().toPolygon());
  }
  if (mask == m_applied) return;
  m_applied = mask;
  if (mask.isEmpty()) m_window->clearMask();
  else m_window->setMask(mask);
}

CaptureExclusionKeeper::CaptureExclusionKeeper(QWidget* window, CaptureExclusionRegistry& exclusions,
                                               CaptureExclusionKind kind)
    : QObject(window), m_window(window), m_exclusions(exclusions), m_kind(kind) {
  window->installEventFilter(this);
  if (window->isVisible()) registerNow();
}

CaptureExclusionKeeper::~CaptureExclusionKeeper() { unregisterNow(); }

bool CaptureExclusionKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window) {
    if (event->type() == QEvent::Show) registerNow();
    else if (event->type() == QEvent::Hide) unregisterNow();
  }
  return QObject::eventFilter(watched, event);
}

void CaptureExclusionKeeper::registerNow() {
  if (!m_window) return;
  const quint32 id = quint32(m_window->winId());
  if (id == m_registered) return;
  unregisterNow();
  if (id == 0) return;
  m_registered = id;
  m_exclusions.registerWindow(id, m_kind);
}

void CaptureExclusionKeeper::unregisterNow() {
  if (m_registered == 0) return;
  m_exclusions.unregisterWindow(m_registered);
  m_registered = 0;
}
