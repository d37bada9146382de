#pragma once

#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <functional>

// A push button whose text is a colour of its own (a destructive red), deepened or lightened
// until it reads on every face it is shown on in the window's current theme: 4.5:1, 7:1 under
// High Contrast, aimed a little past the line for the face's slight shading. The faces are the
// palette's Button colour (for a flat button the Window colour behind it) in the active and the
// inactive window, and, once the button is shown, what is really drawn under it (the style's own
// shading of a face, the card a flat button sits on), wherever its page is scrolled.
class ReadableTextButton : public QPushButton {
  Q_OBJECT
 public:
  ReadableTextButton(const QString& text, std::function<QColor()> colour, QWidget* parent = nullptr);
  QColor textColour() const { return m_applied; }

 protected:
  bool event(QEvent* event) override;

 private:
  void applyTextColour();
  void applySoon();
  QWidget* groundOwner() const;
  QList<QColor> faces() const;
  std::function<QColor()> m_colour;
  QColor m_applied;
  bool m_applyScheduled = false;
};
