#include "tools/magnifier/toolkit_magnifier_screens.h"

#include "platform/capture/screen_descriptions.h"

#include <QGuiApplication>
#include <QScreen>

ToolkitMagnifierScreens::ToolkitMagnifierScreens(Source source, QObject* parent)
    : QObject(parent), m_source(source ? std::move(source) : Source(&ToolkitMagnifierScreens::connectedScreens)) {
  if (qGuiApp) {
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
      connect(screen, &QScreen::geometryChanged, this, &ToolkitMagnifierScreens::refresh);
      refresh();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ToolkitMagnifierScreens::refresh);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ToolkitMagnifierScreens::refresh);
    for (QScreen* screen : QGuiApplication::screens())
      connect(screen, &QScreen::geometryChanged, this, &ToolkitMagnifierScreens::refresh);
  }
  m_screens = m_source();
}

QList<ToolkitMagnifierScreen> ToolkitMagnifierScreens::connectedScreens() {
  QList<ToolkitMagnifierScreen> result;
  if (!qGuiApp) return result;
  const QList<QScreen*> screens = QGuiApplication::screens();
  const QList<ScreenDescription> descriptions = ScreenDescriptions::current();
  for (qsizetype i = 0; i < screens.size(); ++i) {
    ToolkitMagnifierScreen screen;
    QScreen* qt = screens.at(i);
    screen.frame = QRectF(qt->geometry());
    screen.scale = qt->devicePixelRatio();
    screen.refreshRate = qt->refreshRate();
    screen.primary = qt == QGuiApplication::primaryScreen();
    if (i < descriptions.size() && descriptions.at(i).displayID) screen.displayID = *descriptions.at(i).displayID;
    result << screen;
  }
  return result;
}

void ToolkitMagnifierScreens::setSource(Source source) {
  m_source = std::move(source);
  refresh();
}

void ToolkitMagnifierScreens::refresh() {
  m_screens = m_source();
  emit changed();
}

std::optional<ToolkitMagnifierScreen> ToolkitMagnifierScreens::screenFor(const QPointF& point) const {
  // Half-open frames: the shared edge of two side-by-side displays belongs to the right one.
  for (const ToolkitMagnifierScreen& screen : m_screens) {
    const QRectF& f = screen.frame;
    if (point.x() >= f.left() && point.x() < f.right() && point.y() >= f.top() && point.y() < f.bottom()) return screen;
  }
  for (const ToolkitMagnifierScreen& screen : m_screens)
    if (screen.primary) return screen;
  if (!m_screens.isEmpty()) return m_screens.first();
  return std::nullopt;
}

std::optional<ToolkitMagnifierScreen> ToolkitMagnifierScreens::screenWithID(quint32 displayID) const {
  for (const ToolkitMagnifierScreen& screen : m_screens)
    if (screen.displayID == displayID) return screen;
  return std::nullopt;
}
