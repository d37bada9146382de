#include "platform/desktop/panel_icon_colours.h"

#include <QPainter>
#include <QSettings>
#include <QStandardPaths>

namespace PanelIconColours {

std::optional<QColor> panelTextColour() {
  if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive)) return std::nullopt;
  // Breeze's own, for a user who never chose a scheme (no kdeglobals, or no such key).
  QColor colour(35, 38, 41);
  const QString globals = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
  if (globals.isEmpty()) return colour;
  QSettings scheme(globals, QSettings::IniFormat);
  const QStringList rgb = scheme.value(QStringLiteral("Colors:Window/ForegroundNormal")).toStringList();
  if (rgb.size() >= 3) {
    bool ok[3] = {};
    const int r = rgb[0].trimmed().toInt(&ok[0]), g = rgb[1].trimmed().toInt(&ok[1]), b = rgb[2].trimmed().toInt(&ok[2]);
    if (ok[0] && ok[1] && ok[2]) colour = QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
  }
  return colour;
}

bool themeIconInstalled(const QString& name) {
  for (const char* folder : {"symbolic/apps", "scalable/apps"}) {
    const QString relative = QStringLiteral("icons/hicolor/%1/%2.svg").arg(QLatin1String(folder), name);
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative).isEmpty()) return true;
  }
  return false;
}

QImage recoloured(const QImage& picture, const QColor& colour) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&result);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), colour);
  return result;
}

}  // namespace PanelIconColours
