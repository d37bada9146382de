#include "settings/ui/window/settings_window_frame.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"

#include <QStringList>
#include <algorithm>

namespace SettingsWindowFrame {

namespace {

const QString kFrameKey = QStringLiteral("QuilloraSettingsWindowFrame");
const QString kAutosavedFrameKey = QStringLiteral("NSWindow Frame SettingsWindow");
constexpr int kOnScreenInset = 80;

// The autosaved form "x y w h …" (the screen's frame may follow).
std::optional<QRectF> decodeAutosavedFrame(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() < 4) return std::nullopt;
  double values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts.at(i).toDouble(&ok);
    if (!ok) return std::nullopt;
  }
  return QRectF(values[0], values[1], values[2], values[3]);
}

int clampedSide(double side, int minimum, int maximum) {
  return int(std::clamp(side, double(minimum), double(std::max(minimum, maximum))));
}

std::optional<QRect> acceptedFrame(const std::optional<QRectF>& candidate, QSize minimum, QSize maximum,
                                   const QList<QRect>& screenAreas) {
  if (!candidate || !candidate->isValid()) return std::nullopt;
  const QRect frame(qRound(candidate->x()), qRound(candidate->y()),
                    clampedSide(candidate->width(), minimum.width(), maximum.width()),
                    clampedSide(candidate->height(), minimum.height(), maximum.height()));
  if (frame.width() < minimum.width() || frame.height() < minimum.height()) return std::nullopt;
  const QRect inset = frame.adjusted(kOnScreenInset, kOnScreenInset, -kOnScreenInset, -kOnScreenInset);
  for (const QRect& area : screenAreas)
    if (inset.intersects(area)) return frame;
  return std::nullopt;
}

}  // namespace

std::optional<QRect> savedSettingsWindowFrame(const UserDefaults& defaults, QSize minimum, QSize maximum,
                                              const QList<QRect>& screenAreas) {
  if (const std::optional<QString> text = defaults.stringValue(kFrameKey)) {
    if (auto frame = acceptedFrame(WindowFrameString::decode(*text), minimum, maximum, screenAreas)) return frame;
  }
  if (const std::optional<QString> text = defaults.stringValue(kAutosavedFrameKey)) {
    if (auto frame = acceptedFrame(decodeAutosavedFrame(*text), minimum, maximum, screenAreas)) return frame;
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

void saveSettingsWindowFrame(AppSettings& settings, const QRect& frame) {
  settings.defaults().set(kFrameKey, WindowFrameString::encode(QRectF(frame)));
  settings.setSettingsWindowWidth(frame.width());
  settings.setSettingsWindowHeight(frame.height());
}

}  // namespace SettingsWindowFrame
