#include "recording/overlays/views/floating_overlay_window.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "ui/windows/views/all_workspaces_keeper.h"

#include <QEvent>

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
