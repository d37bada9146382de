#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class ToolsLabel;

// A tool of the tools hub as a row: an optional accent stripe, a badge with the tool's symbol,
// its title and a subtitle of at most two lines, and a trailing symbol. The whole row takes
// clicks and is one accessibility element, "title, subtitle".
class ToolsHubRow : public QWidget {
  Q_OBJECT
 public:
  ToolsHubRow(const QString& iconName, const QColor& accentColor, const QString& title, const QString& subtitle,
              const QString& trailingSymbol, bool showsAccentStripe, QWidget* parent = nullptr);
  bool showsAccentStripe() const { return m_showsAccentStripe; }
  // A control of its own at the row's end, after the trailing symbol (a tool's settings): the row
  // keeps the card's whole width, so its focus ring goes round the card as every other row's
  // does, and the control's ring lies inside the row, on none of the row's content.
  void addTrailingControl(QWidget* control);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QColor m_accent;
  bool m_showsAccentStripe;
};

// A card of the tools hub: its content in a grouped panel with corner radius 10.
class ToolsHubCard : public QWidget {
  Q_OBJECT
 public:
  explicit ToolsHubCard(QWidget* content, QWidget* parent = nullptr);
};
