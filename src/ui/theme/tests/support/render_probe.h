#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <functional>

// A painting on an opaque background, kept as a PNG under theme-renders/ in the build folder so
// that a failing probe can be looked at.
inline QImage paintedImage(const QString& name, QSize size, const QColor& background,
                           const std::function<void(QPainter&)>& paint) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
  }
  QDir().mkpath(QStringLiteral("theme-renders"));
  image.save(QStringLiteral("theme-renders/") + name + QStringLiteral(".png"));
  return image;
}

// A widget as shown, kept the same way.
inline QImage renderedWidget(const QString& name, QWidget* widget) {
  QCoreApplication::processEvents();
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QDir().mkpath(QStringLiteral("theme-renders"));
  image.save(QStringLiteral("theme-renders/") + name + QStringLiteral(".png"));
  return image;
}

// How many pixels wide a stroke of `stroke` (over white) is along row y between x0 and x1: each
// pixel counts by how far it has moved from white toward the stroke, in the red channel.
inline double strokeWidthAlongRow(const QImage& image, int y, int x0, int x1, const QColor& stroke) {
  const QColor s = stroke.toRgb();
  const double strokeRed = 255.0 * (s.redF() * s.alphaF() + (1 - s.alphaF()));
  const double full = 255.0 - strokeRed;
  double sum = 0;
  for (int x = x0; x <= x1; ++x) sum += std::clamp((255.0 - image.pixelColor(x, y).red()) / full, 0.0, 1.0);
  return sum;
}
