#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A small titled panel: a symbol badge and the title over a hairline, free content below, on a
// rounded panel (radius 12) as wide as it is offered. Under the classic chrome (judged by the
// theme's light definition, so the tint does not flip with the appearance) the badge, hairline,
// fill, rim and shadow are tinted with the accent; otherwise they take the system control
// background and separator and a black shadow. With the essential icon mode the symbol is plain.
// The sheets of the capture history and the recording views build their panels with it.
class CompactInfoPanel : public QWidget {
  Q_OBJECT
 public:
  CompactInfoPanel(const QString& title, const QString& icon, const QColor& accent, QWidget* content = nullptr,
                   QWidget* parent = nullptr);
  QVBoxLayout* contentLayout() const { return m_content; }
  QString iconName() const { return m_icon; }
  QLabel* titleLabel() const { return m_title; }
  QColor accent() const { return m_accent; }
  // Whether the classic tint applies now.
  bool isClassic() const;
  // The hairline under the header, in panel coordinates.
  QRectF hairlineRect() const;
  // The opaque colour its content sits on, over the window's own.
  QColor surface() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fillColour() const;
  QColor shadowColour() const;
  void keepSecondaryTextReadable();

  QString m_icon;
  QColor m_accent;
  QLabel* m_title;
  QWidget* m_header;
  QVBoxLayout* m_content;
};
