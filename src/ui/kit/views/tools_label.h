#pragma once

#include "ui/kit/views/tools_kit_style.h"

#include <QLabel>
#include <optional>

// A text of the tool windows in one of the kit's text styles and the palette's foreground
// colours, restyled when the theme changes. Plain text only. One-line texts may be shortened
// (in the middle keeps a file name's extension visible); wrapping texts grow to their height.
class ToolsLabel : public QLabel {
  Q_OBJECT
 public:
  enum class Foreground { primary, secondary, tertiary };
  ToolsLabel(const QString& text, ToolsTextStyle style, QFont::Weight weight = QFont::Normal,
             Foreground foreground = Foreground::primary, QWidget* parent = nullptr);

  // One line, shortened with "…" at `mode` when it does not fit; Qt::ElideNone wraps instead.
  void setElideMode(Qt::TextElideMode mode);
  // A wrapping text shows no more than `lines` lines (0: as many as it needs), measured in the
  // font it has now: the kit's text styles are set when the label is polished.
  void setMaximumLines(int lines);
  // A colour of its own (an accent) in place of the foreground role.
  void setColour(const std::optional<QColor>& colour);
  void setForeground(Foreground foreground);
  // What the label shows now (shortened or not).
  QString shownText() const;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void restyle();
  ToolsTextStyle m_style;
  QFont::Weight m_weight;
  Foreground m_foreground;
  std::optional<QColor> m_colour;
  Qt::TextElideMode m_elide = Qt::ElideNone;
  int m_maximumLines = 0;
};
