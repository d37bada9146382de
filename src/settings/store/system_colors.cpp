#include "settings/store/system_colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace SystemColors {
QColor red() { return QColor(255, 59, 48); }
QColor orange() { return QColor(255, 149, 0); }
QColor yellow() { return QColor(255, 204, 0); }
QColor green() { return QColor(52, 199, 89); }
QColor mint() { return QColor(0, 199, 190); }
QColor teal() { return QColor(48, 176, 199); }
QColor cyan() { return QColor(50, 173, 230); }
QColor blue() { return QColor(0, 122, 255); }
QColor indigo() { return QColor(88, 86, 214); }
QColor purple() { return QColor(175, 82, 222); }
QColor pink() { return QColor(255, 45, 85); }
QColor brown() { return QColor(162, 132, 94); }
QColor gray() { return QColor(142, 142, 147); }
QColor white() { return QColor(255, 255, 255); }
QColor primary() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QGuiApplication::palette().color(QPalette::WindowText);
  return QColor(0, 0, 0);
}
}  // namespace SystemColors

QColor essentialAccentColor() { return QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f); }

bool isApproximatelyEqual(const QColor& a, const QColor& b, double tolerance) {
  if (!a.isValid() || !b.isValid()) return false;
  const QColor x = a.toRgb();
  const QColor y = b.toRgb();
  return std::abs(x.redF() - y.redF()) <= tolerance && std::abs(x.greenF() - y.greenF()) <= tolerance &&
         std::abs(x.blueF() - y.blueF()) <= tolerance && std::abs(x.alphaF() - y.alphaF()) <= tolerance;
}

bool isBrownColor(const QColor& color) {
  if (isApproximatelyEqual(color, SystemColors::brown(), 0.03)) return true;
  if (!color.isValid()) return false;
  const QColor rgb = color.toRgb();
  const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
  return r >= 0.45 && r <= 0.85 && g >= 0.20 && g <= 0.55 && b >= 0.05 && b <= 0.35 && r > g && g > b &&
         r - b >= 0.25;
}
