#pragma once

#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <functional>

// A push button whose text is a colour of its own (a destructive red), deepened or lightened
// until it reads on the face it is drawn on in the window's current theme: 4.5:1, 7:1 under High
// Contrast, aimed a little past the line for the face's slight shading. The face is the palette's
// Button colour, or for a flat button what lies behind it (the palette's Window).
class ReadableTextButton : public QPushButton {
  Q_OBJECT
 public:
  ReadableTextButton(const QString& text, std::function<QColor()> colour, QWidget* parent = nullptr);
  QColor textColour() const { return m_applied; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyTextColour();
  std::function<QColor()> m_colour;
  QColor m_applied;
};
