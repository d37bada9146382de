#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// A named symbol at a point size, in a colour of its own or the palette's secondary text colour;
// optionally on a circle of the colour at a given opacity (a badge). Hidden from accessibility.
class ToolsSymbolView : public QWidget {
  Q_OBJECT
 public:
  ToolsSymbolView(const QString& symbol, double pointSize, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol);
  QString symbol() const { return m_symbol; }
  void setColour(const std::optional<QColor>& colour);
  void setBadge(double diameter, double opacity);
  void setSymbolOpacity(double opacity);
  QColor shownColour() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_symbol;
  double m_pointSize;
  std::optional<QColor> m_colour;
  double m_badgeDiameter = 0;
  double m_badgeOpacity = 0;
  double m_symbolOpacity = 1;
};
