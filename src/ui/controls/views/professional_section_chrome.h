#pragma once

#include "ui/theme/theme_context.h"

#include <QMarginsF>
#include <QWidget>

class QPainter;

// The themed card behind a piece of settings content: the content inset 18 × 14 on a rounded
// card (radius 12) whose fill, rim and shadow follow the interface theme and the appearance at
// each paint. The widget keeps room around the card for the theme's shadows.
class ProfessionalSectionChrome : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kCornerRadius = 12;
  explicit ProfessionalSectionChrome(QWidget* content = nullptr, QWidget* parent = nullptr);

  QWidget* content() const { return m_content; }
  void setContent(QWidget* content);
  // Where the card lies inside the widget.
  QRectF cardRect() const;

  // The card of `ctx` in `card`, shadows included.
  static void paintCard(QPainter& p, const QRectF& card, const ThemeContext& ctx);
  // The room the card's shadows take beyond it under `ctx`.
  static QMarginsF shadowRoom(const ThemeContext& ctx);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateMargins();
  QWidget* m_content = nullptr;
  QMarginsF m_room;
};
