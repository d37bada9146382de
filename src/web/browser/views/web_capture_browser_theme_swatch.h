#pragma once

#include "web/browser/web_capture_browser_theme.h"

#include <QWidget>

// A browser theme at a glance: a rounded square of its tab strip over its navigation bar, with a
// dot of its accent.
class WebCaptureBrowserThemeSwatch : public QWidget {
  Q_OBJECT
 public:
  WebCaptureBrowserThemeSwatch(const WebCaptureBrowserTheme& theme, int size, QWidget* parent = nullptr);
  void setTheme(const WebCaptureBrowserTheme& theme);
  QString themeID() const { return m_theme.id; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WebCaptureBrowserTheme m_theme;
};
