#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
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
