#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"
#include "web/browser/web_capture_browser_theme.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <utility>

// The theme's picture, filling its space (cropped, centred), under a scrim that darkens it
// towards the bottom so that light text reads over it.
class WebCaptureScenicBackground final : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureScenicBackground(const WebCaptureBrowserTheme& theme, QWidget* parent = nullptr);
  void setTheme(const WebCaptureBrowserTheme& theme);

  // The scrim's top and bottom colours: black 18 % and 72 % in the dark scheme, the theme's own
  // otherwise.
  static std::pair<QColor, QColor> scrimColors(const WebCaptureBrowserTheme& theme, ColorScheme scheme);
  // The theme's picture from the application's resources (null when it is missing).
  static QImage picture(const WebCaptureBrowserTheme& theme);
  // `image` scaled to cover `target` and centred on it.
  static QRectF aspectFillRect(const QSizeF& image, const QRectF& target);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WebCaptureBrowserTheme m_theme;
  QImage m_picture;
};

// The measures of a theme swatch of side `size`.
struct WebCaptureSwatchGeometry {
  double cornerRadius = 0;
  double barHeight = 0;
  double barCornerRadius = 0;
  double dotDiameter = 0;
  double dotInset = 0;

  static WebCaptureSwatchGeometry forSize(double size);
};

// A small square of the theme's picture with a bar in its navigation colour and an accent dot,
// as the theme pickers show it.
class WebCaptureBrowserThemeSwatch final : public QWidget {
  Q_OBJECT
 public:
  WebCaptureBrowserThemeSwatch(const WebCaptureBrowserTheme& theme, double size, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WebCaptureBrowserTheme m_theme;
  double m_size;
  QImage m_picture;
};
