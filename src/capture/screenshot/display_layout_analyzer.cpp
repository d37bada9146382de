#include "capture/screenshot/display_layout_analyzer.h"

#include "platform/foundation/log.h"
#include "platform/foundation/uuid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

// The main display as the rest of the application picks it: the first screen whose frame starts
// at the origin, else the first screen.
int primaryScreenIndex(const QList<ScreenDescription>& screens) {
  for (int i = 0; i < screens.size(); ++i) {
    if (screens[i].frame.topLeft() == QPointF(0, 0)) return i;
  }
  return screens.isEmpty() ? -1 : 0;
}

QString roleName(DisplayRole role) {
  switch (role) {
    case DisplayRole::main: return QStringLiteral("Main Display");
    case DisplayRole::secondary: return QStringLiteral("Secondary Display");
    case DisplayRole::extended: return QStringLiteral("Extended Display");
    case DisplayRole::mirror: return QStringLiteral("Mirror Display");
    case DisplayRole::external: return QStringLiteral("External Display");
  }
  return {};
}

QString positionText(DisplayPosition position) {
  switch (position) {
    case DisplayPosition::left: return QStringLiteral("(Left)");
    case DisplayPosition::right: return QStringLiteral("(Right)");
    case DisplayPosition::top: return QStringLiteral("(Top)");
    case DisplayPosition::bottom: return QStringLiteral("(Bottom)");
    case DisplayPosition::topLeft: return QStringLiteral("(Top-Left)");
    case DisplayPosition::topRight: return QStringLiteral("(Top-Right)");
    case DisplayPosition::bottomLeft: return QStringLiteral("(Bottom-Left)");
    case DisplayPosition::bottomRight: return QStringLiteral("(Bottom-Right)");
    case DisplayPosition::center: return QStringLiteral("(Center)");
  }
  return {};
}

QSet<quint32> idsOf(const QList<DisplayInfo>& displays) {
  QSet<quint32> ids;
  for (const DisplayInfo& display : displays) ids.insert(display.displayID);
  return ids;
}

}  // namespace

std::optional<DisplayInfo> DisplayInfo::makeFromScreen(const QList<ScreenDescription>& screens, int index) {
  if (index < 0 || index >= screens.size()) return std::nullopt;
  const ScreenDescription& screen = screens[index];
  if (!screen.displayID) return std::nullopt;
  const int primary = primaryScreenIndex(screens);
  const qreal mainHeight = primary >= 0 ? screens[primary].frame.height() : 0;

  DisplayInfo info;
  info.id = Uuid::make();
  info.displayID = *screen.displayID;
  info.bounds = screen.frame;
  info.resolution = screen.frame.size();
  info.isMain = index == primary || screen.frame.topLeft() == QPointF(0, 0);
  info.name = screen.name;
  info.isRetina = screen.scale > 1.0;
  info.colorSpace = screen.colorSpace;
  info.platformFrame = QRectF(screen.frame.x(), mainHeight - (screen.frame.y() + screen.frame.height()),
                              screen.frame.width(), screen.frame.height());
  info.displayPosition = positionForBounds(info.platformFrame);
  info.displayRole = roleFor(info.isMain, screen.frame.size(), screen.scale);
  info.intelligentName = makeIntelligentName(info.isMain, info.displayPosition, info.displayRole, info.isRetina,
                                             screen.frame.width(), screen.frame.height());
  return info;
}

DisplayPosition DisplayInfo::positionForBounds(const QRectF& frame) {
  const qreal midX = frame.center().x();
  const qreal midY = frame.center().y();
  constexpr qreal mark = 1000;
  if (midX < mark && midY < mark) return DisplayPosition::topLeft;
  if (midX > mark && midY < mark) return DisplayPosition::topRight;
  if (midX < mark && midY > mark) return DisplayPosition::bottomLeft;
  if (midX > mark && midY > mark) return DisplayPosition::bottomRight;
  return DisplayPosition::center;
}

DisplayRole DisplayInfo::roleFor(bool isMain, const QSizeF& size, qreal scale) {
  if (isMain) return DisplayRole::main;
  if (size.width() >= 1920 || size.height() >= 1080 || scale > 1.0) return DisplayRole::external;
  return DisplayRole::secondary;
}

QString DisplayInfo::makeIntelligentName(bool isMain, DisplayPosition position, DisplayRole role, bool isRetina,
                                         qreal width, qreal height) {
  QStringList parts{roleName(role)};
  if (!isMain) parts << positionText(position);
  parts << QString::number(static_cast<qint64>(width)) + QChar(0x00D7) + QString::number(static_cast<qint64>(height));
  if (isRetina) parts << QStringLiteral("Retina");
  return parts.join(QLatin1Char(' '));
}

DisplayArrangement DisplayArrangement::make(const QList<DisplayInfo>& displays) {
  DisplayArrangement arrangement;
  arrangement.displays = displays;
  if (displays.isEmpty()) return arrangement;
  qreal minX = displays.first().bounds.left(), minY = displays.first().bounds.top();
  qreal maxX = displays.first().bounds.right(), maxY = displays.first().bounds.bottom();
  for (const DisplayInfo& display : displays) {
    minX = std::min(minX, display.bounds.left());
    minY = std::min(minY, display.bounds.top());
    maxX = std::max(maxX, display.bounds.right());
    maxY = std::max(maxY, display.bounds.bottom());
    if (!arrangement.mainDisplay && display.isMain) arrangement.mainDisplay = display;
  }
  arrangement.totalBounds = QRectF(minX, minY, maxX - minX, maxY - minY);
  return arrangement;
}

DisplayLayoutAnalyzer& DisplayLayoutAnalyzer::shared() {
  static DisplayLayoutAnalyzer* analyzer = new DisplayLayoutAnalyzer(&ScreenDescriptions::current);
  return *analyzer;
}

DisplayLayoutAnalyzer::DisplayLayoutAnalyzer(ScreenSource screens, bool observe, QObject* parent)
    : QObject(parent), m_screens(std::move(screens)) {
  if (observe) startObservingDisplayChanges();
  refreshDisplays();
}

DisplayLayoutAnalyzer::~DisplayLayoutAnalyzer() {
  for (const QMetaObject::Connection& connection : m_displayChangeObserver) disconnect(connection);
}

void DisplayLayoutAnalyzer::ensureLayoutReadyForSession() {
  if (m_didEnsureLayoutReadyForSession) return;
  m_didEnsureLayoutReadyForSession = true;
  refreshDisplays();
  if (displaysByPosition().isEmpty()) refreshDisplays();
}

void DisplayLayoutAnalyzer::refreshDisplays() {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(this, [this] { refreshDisplays(); }, Qt::QueuedConnection);
    return;
  }
  const QList<ScreenDescription> screens = m_screens ? m_screens() : QList<ScreenDescription>{};
  QList<DisplayInfo> displays;
  for (int i = 0; i < screens.size(); ++i) {
    if (std::optional<DisplayInfo> info = DisplayInfo::makeFromScreen(screens, i)) displays << *info;
  }
  if (idsOf(displays) == idsOf(m_availableDisplays)) return;
  emit displaysWillChange();
  m_availableDisplays = displays;
  m_currentArrangement = DisplayArrangement::make(displays);
  emit displaysChanged();
}

QList<DisplayInfo> DisplayLayoutAnalyzer::displaysByPosition() const {
  if (!m_currentArrangement) return m_availableDisplays;
  QList<DisplayInfo> sorted = m_currentArrangement->displays;
  std::stable_sort(sorted.begin(), sorted.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
    if (a.platformFrame.top() != b.platformFrame.top()) return a.platformFrame.top() < b.platformFrame.top();
    return a.platformFrame.left() < b.platformFrame.left();
  });
  return sorted;
}

QList<DisplayInfo> DisplayLayoutAnalyzer::orderedDisplays() const {
  if (!m_currentArrangement) return m_availableDisplays;
  QList<DisplayInfo> sorted = m_currentArrangement->displays;
  std::stable_sort(sorted.begin(), sorted.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
    if (a.isMain != b.isMain) return a.isMain;
    if (a.platformFrame.top() != b.platformFrame.top()) return a.platformFrame.top() < b.platformFrame.top();
    return a.platformFrame.left() < b.platformFrame.left();
  });
  return sorted;
}

void DisplayLayoutAnalyzer::startObservingDisplayChanges() {
  if (!qGuiApp || !m_displayChangeObserver.isEmpty()) return;
  m_displayChangeObserver << connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    watchScreen(screen);
    screenParametersDidChange();
  });
  m_displayChangeObserver << connect(qGuiApp, &QGuiApplication::screenRemoved, this,
                                     [this](QScreen*) { screenParametersDidChange(); });
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
}

void DisplayLayoutAnalyzer::watchScreen(QObject* object) {
  auto* screen = qobject_cast<QScreen*>(object);
  if (!screen) return;
  m_displayChangeObserver << connect(screen, &QScreen::geometryChanged, this, [this] { screenParametersDidChange(); });
}

void DisplayLayoutAnalyzer::screenParametersDidChange() {
  qlog(QStringLiteral("🖥️ Display configuration changed, refreshing layout"));
  refreshDisplays();
}
