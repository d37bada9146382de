#pragma once

#include "web/browser/web_capture_browser_theme.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QWidget>

class AppSettings;

// One browser theme as a card: its picture over a name bar in the theme's own colours, marked
// with a checkmark and a wide border while it is the stored theme.
class WebCaptureBrowserThemeCard : public QAbstractButton {
  Q_OBJECT
 public:
  explicit WebCaptureBrowserThemeCard(const WebCaptureBrowserTheme& theme, QWidget* parent = nullptr);
  const WebCaptureBrowserTheme& theme() const { return m_theme; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int nameBarHeight() const;
  WebCaptureBrowserTheme m_theme;
  QImage m_picture;
  bool m_selected = false;
};

// The "Browser Theme" guide: one card per browser theme in catalogue order, two columns. A press
// stores the card's theme every time (the write and its notice are unconditional); which card is
// marked is read from the stored setting whenever it changes, here or anywhere else.
class WebCaptureBrowserThemePickerGuide : public QWidget {
  Q_OBJECT
 public:
  explicit WebCaptureBrowserThemePickerGuide(AppSettings& settings, QWidget* parent = nullptr);
  QList<WebCaptureBrowserThemeCard*> cards() const { return m_cards; }

 private:
  void refresh();
  AppSettings& m_settings;
  QList<WebCaptureBrowserThemeCard*> m_cards;
};
