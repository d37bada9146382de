#include "ui/windows/views/rounded_card_cutter.h"

#include "platform/desktop/x11_application_connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QWidget>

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
