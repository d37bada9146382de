#pragma once

#include "ui/theme/informational_card_theme_context.h"

#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QPainter;
class QHBoxLayout;
class QVBoxLayout;

// Themed frame around any content: surface, outline, shadows and the hover growth of the themes
// that animate. The content goes into contentLayout().
class InformationalCardContainer : public QWidget {
  Q_OBJECT
 public:
  explicit InformationalCardContainer(QWidget* parent = nullptr);
  void setBorderColor(const QColor& color);
  void setCornerRadius(double radius);
  QVBoxLayout* contentLayout() const { return m_layout; }
  // The card's rectangle inside the room left for its shadows, as drawn now (hover included).
  QRectF cardRect() const;
  double hoverScale() const { return m_scale; }
  bool isHovered() const { return m_hovered; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  InformationalCardThemeContext context() const;
  void refresh();
  void remeasureSoon();
  void setHovered(bool hovered);
  void paintOutlineInto(QPainter& p) const;

  QColor m_borderColor;
  double m_cornerRadius = 20;
  bool m_hovered = false;
  bool m_remeasurePending = false;
  double m_scale = 1;
  QVariantAnimation m_hoverAnimation;
  QVBoxLayout* m_layout;
  QWidget* m_outline = nullptr;
};

// The symbol at the start of a notice, bare or on its theme's badge.
class InformationalNoticeIcon : public QWidget {
  Q_OBJECT
 public:
  InformationalNoticeIcon(const QString& systemName, const QColor& accentColor, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString m_systemName;
  QColor m_accent;
};

// A themed banner around any content, padded 16 on every side.
class InformationalNoticeBanner : public QWidget {
  Q_OBJECT
 public:
  explicit InformationalNoticeBanner(const QColor& accentColor, QWidget* parent = nullptr);
  QHBoxLayout* contentLayout() const { return m_layout; }
  QColor accentColor() const { return m_accent; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  QColor m_accent;
  QHBoxLayout* m_layout;
};

// The standard notice: the information symbol and a wrapping text in a banner.
class InformationalNoticeRow : public InformationalNoticeBanner {
  Q_OBJECT
 public:
  InformationalNoticeRow(const QString& text, const QColor& accentColor, QWidget* parent = nullptr);
  QLabel* textLabel() const { return m_text; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refreshText();
  QLabel* m_text;
};

// The symbol at the head of a settings tab.
class SettingsTabHeaderIcon : public QWidget {
  Q_OBJECT
 public:
  SettingsTabHeaderIcon(const QString& systemName, const QColor& color, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString m_systemName;
  QColor m_color;
};

// A window backdrop: the folio ruled paper, the high-contrast near-black, or the theme's window
// background behind a sheet.
class ThemedWindowBackdrop : public QWidget {
  Q_OBJECT
 public:
  explicit ThemedWindowBackdrop(QWidget* parent = nullptr);
  void setBrightnessDelta(std::optional<double> delta);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<double> m_delta;
};
