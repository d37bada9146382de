#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

// A control of the floating toolkit's bar: a named symbol drawn in the toolkit foreground (white
// in the dark scheme, the text colour otherwise), alone, with a caption beside it (menus) or
// below it (the record button), optionally with a red recording dot. A button given a menu opens
// it on a press. Its accessible name is the label the bar gives it.
class FloatingToolkitButton : public QToolButton {
  Q_OBJECT
 public:
  enum class Caption { none, beside, below };

  FloatingToolkitButton(const QString& symbol, double symbolPointSize, const QString& accessibleLabel,
                        QWidget* parent = nullptr);

  void setCaption(const QString& caption, Caption placement);
  void setTrailingSymbol(const QString& symbol) { m_trailingSymbol = symbol; updateGeometry(); }
  void setSymbol(const QString& symbol) { m_symbol = symbol; update(); }
  void setSymbolColor(const QColor& color) { m_symbolColor = color; update(); }
  void setRecordingDot(bool shown) { m_recordingDot = shown; update(); }
  void setContentOpacity(double opacity) { m_contentOpacity = opacity; update(); }
  void setFixedFace(const QSize& size) { m_fixedFace = size; updateGeometry(); }

  QString symbol() const { return m_symbol; }
  QString caption() const { return m_caption; }
  QColor symbolColor() const { return m_symbolColor; }
  bool hasRecordingDot() const { return m_recordingDot; }
  double contentOpacity() const { return m_contentOpacity; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // White in the dark scheme, the palette's text colour otherwise.
  static QColor toolkitForeground(const QWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_symbol;
  QString m_trailingSymbol;
  double m_symbolPointSize;
  QString m_caption;
  Caption m_placement = Caption::none;
  QColor m_symbolColor;  // invalid: the toolkit foreground
  bool m_recordingDot = false;
  double m_contentOpacity = 1.0;
  QSize m_fixedFace;
};
