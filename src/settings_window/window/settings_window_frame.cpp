#include "settings_window/window/settings_window_frame.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <algorithm>

namespace SettingsWindowFrame {

namespace {

const QString kFrameKey = QStringLiteral("QuilloraSettingsWindowFrame");
const QString kAutosavedFrameKey = QStringLiteral("NSWindow Frame SettingsWindow");
constexpr int kOnScreenInset = 80;

int clampedSide(double side, int minimum, int maximum) {
  return int(std::clamp(side, double(minimum), double(std::max(minimum, maximum))));
}

std::optional<QRect> acceptedFrame(const QRectF& candidate, QSize minimum, QSize maximum,
                                   const QList<QRect>& screenAreas) {
  const QRect frame(qRound(candidate.x()), qRound(candidate.y()),
                    clampedSide(candidate.width(), minimum.width(), maximum.width()),
                    clampedSide(candidate.height(), minimum.height(), maximum.height()));
  if (frame.width() < minimum.width() || frame.height() < minimum.height()) return std::nullopt;
  if (!isSettingsWindowFrameOnScreen(frame, screenAreas)) return std::nullopt;
  return frame;
}

}  // namespace

QRectF parsedFrameText(const QString& text) {
  static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
  double values[4] = {0, 0, 0, 0};
  int found = 0;
  for (auto it = number.globalMatch(text); it.hasNext() && found < 4;) {
    const double value = it.next().captured().toDouble();
    values[found++] = std::isfinite(value) ? value : 0;
  }
  return QRectF(values[0], values[1], values[2], values[3]);
}

bool isSettingsWindowFrameOnScreen(const QRect& frame, const QList<QRect>& screenAreas) {
  const QRect inset = frame.adjusted(kOnScreenInset, kOnScreenInset, -kOnScreenInset, -kOnScreenInset);
  if (inset.isEmpty()) return false;
  for (const QRect& area : screenAreas)
    if (inset.intersects(area)) return true;
  return false;
}

std::optional<QRect> restoredSettingsWindowFrame(const UserDefaults& defaults, QSize minimum, QSize maximum,
                                                 const QList<QRect>& screenAreas) {
  for (const QString& key : {kFrameKey, kAutosavedFrameKey}) {
    const std::optional<QString> text = defaults.stringValue(key);
    if (!text) continue;
    if (auto frame = acceptedFrame(parsedFrameText(*text), minimum, maximum, screenAreas)) return frame;
  }
  return std::nullopt;
}

std::optional<QSize> storedSettingsWindowSize(const UserDefaults& defaults, QSize minimum, QSize maximum) {
  const QString widthKey = QStringLiteral("SettingsWindowWidth");
  const QString heightKey = QStringLiteral("SettingsWindowHeight");
  if (!defaults.hasStoredValue(widthKey) && !defaults.hasStoredValue(heightKey)) return std::nullopt;
  const double width = std::max(defaults.doubleOr(widthKey, 0), double(defaultSize.width()));
  const double height = std::max(defaults.doubleOr(heightKey, 0), double(defaultSize.height()));
  return QSize(clampedSide(width, minimum.width(), maximum.width()), clampedSide(height, minimum.height(), maximum.height()));
}

QSize fallbackSize(QSize minimum, QSize maximum) {
  return QSize(std::min(std::max(minimum.width(), defaultSize.width()), maximum.width()),
               std::min(std::max(minimum.height(), defaultSize.height()), maximum.height()));
}

QRect centred(QSize size, const QRect& area) {
  QRect frame(QPoint(0, 0), size);
  frame.moveCenter(area.center());
  return frame;
}

QSize minimumSizeOn(const QList<QRect>& screenAreas) {
  QSize minimum = minimumSize;
  for (const QRect& area : screenAreas)
    if (!area.isEmpty()) minimum = minimum.boundedTo(area.size());
  return minimum;
}

QRect fittedOnScreen(const QRect& frame, const QList<QRect>& screenAreas) {
  if (screenAreas.isEmpty()) return frame;
  QRect area = screenAreas.first();
  qint64 most = -1;
  for (const QRect& candidate : screenAreas) {
    const QRect common = candidate.intersected(frame);
    const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    if (overlap > most) {
      most = overlap;
      area = candidate;
    }
  }
  if (area.isEmpty()) return frame;
  QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
  fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() + 1 - fitted.width()));
  fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() + 1 - fitted.height()));
  return fitted;
}

QRect restoredFrameForWindow(const UserDefaults& defaults, QSize minimum, QSize maximum,
                             const QList<QRect>& screenAreas) {
  if (const auto frame = restoredSettingsWindowFrame(defaults, minimum, maximum, screenAreas))
    return fittedOnScreen(*frame, screenAreas);
  const QRect area = screenAreas.isEmpty() ? QRect(QPoint(0, 0), defaultSize) : screenAreas.first();
  if (const auto size = storedSettingsWindowSize(defaults, minimum, maximum))
    return fittedOnScreen(centred(*size, area), screenAreas);
  return fittedOnScreen(centred(fallbackSize(minimum, maximum), area), screenAreas);
}

void saveSettingsWindowFrame(AppSettings& settings, const QRect& frame) {
  settings.defaults().set(kFrameKey, WindowFrameString::encode(QRectF(frame)));
  settings.setSettingsWindowWidth(frame.width());
  settings.setSettingsWindowHeight(frame.height());
}

}  // namespace SettingsWindowFrame
