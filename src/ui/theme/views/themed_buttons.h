#pragma once

#include "ui/theme/theme_context.h"
#include "ui/theme/themed_control_styles.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QVariantAnimation>

// Buttons drawn by the current theme's body. They track the pointer only where a body shows it.
class ThemedButtonBase : public QAbstractButton {
  Q_OBJECT
 public:
  using QAbstractButton::QAbstractButton;
  bool isHovered() const { return m_hovered; }
  ControlState controlState() const;
  // Narrower than its label needs, the button shortens the label with an ellipsis and shows the
  // whole text as its tool tip (unless it was given a tool tip of its own).
  bool isLabelShortened() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Keeps the tool tip in step with the label's room; the bodies call it as they paint.
  void syncShortenedLabelToolTip();
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  // Eases the pressed look (0 → 1) over `ms` along `curve`, or jumps when 0.
  void setPressEasing(int ms, QEasingCurve::Type curve = QEasingCurve::OutQuad);

 private:
  bool m_hovered = false;
  double m_pressedAmount = 0;
  int m_pressEasingMs = 0;
  bool m_wasDown = false;
  bool m_pressConnected = false;
  bool m_toolTipIsLabel = false;
  QVariantAnimation m_press;
};

// The glassy push button style: the modern, classic, folio, high-contrast, terrace or flat body.
class GlassyButton : public ThemedButtonBase {
  Q_OBJECT
 public:
  explicit GlassyButton(const QString& text = {}, QWidget* parent = nullptr);
  void setColor(const QColor& color);
  void setProminent(bool prominent);
  void setCompact(bool compact);
  // A symbol before the text, in the text's colour.
  void setSymbol(const QString& symbol);
  QColor color() const { return m_color; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  GlassyButtonArgs args(const ThemeContext& ctx) const;
  QColor m_color;
  bool m_prominent = false;
  bool m_compact = false;
  QString m_symbol;
};

// A selectable option (segment or circle cell).
class SelectableOptionButton : public ThemedButtonBase {
  Q_OBJECT
 public:
  explicit SelectableOptionButton(const QString& text = {}, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return m_args.isSelected; }
  void setAccentColor(const QColor& color);
  void setCornerRadius(double radius);
  void setCompact(bool compact);
  void setLayoutMetrics(const std::optional<SegmentLayoutMetrics>& metrics);
  void setOptionLayout(SelectableOptionButtonLayout layout);
  void setShowsAccentFill(bool shows);
  // The stand-alone high-contrast option style: the high-contrast body whatever the theme.
  void setAlwaysHighContrast(bool always);
  // The body drawn at this opacity (an option shown dimmed without a graphics effect, which would
  // nest in an ancestor's); labels laid over it fade themselves.
  void setBodyOpacity(double opacity);
  double bodyOpacity() const { return m_bodyOpacity; }
  // The colour its theme draws its label in, now: what labels laid over the option take.
  QColor labelColor() const;
  QSize sizeHint() const override;
  // The size its whole label needs drawn compact or not, whichever it is now: for a row choosing
  // how to lay out its options.
  QSize sizeHintAs(bool compact) const;
  // Room for a few letters and the ellipsis: a row too narrow for every label shortens them.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void shapeFocusRing();
  SelectableOptionButtonArgs m_args;
  bool m_alwaysHighContrast = false;
  double m_bodyOpacity = 1.0;
};

// The selector icon button: a symbol on a themed tile of a fixed size (28 × 24 unless set).
class SelectorIconButton : public ThemedButtonBase {
  Q_OBJECT
 public:
  explicit SelectorIconButton(const QString& symbol = {}, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol);
  void setCornerRadius(double radius);
  void setProminent(bool prominent);
  void setAccent(const QColor& accent);
  void setTileSize(double width, double height);
  void setIconPointSize(double pointSize);
  const IconButtonArgs& iconArgs() const { return m_args; }
  // The stand-alone high-contrast icon style: the high-contrast body whatever the theme.
  void setAlwaysHighContrast(bool always);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_alwaysHighContrast = false;
  QString m_symbol;
  IconButtonArgs m_args;
};
