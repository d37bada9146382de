#pragma once

#include "ui/kit/views/tools_section_header.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class ToolsLabel;

// A section's header: the kit's caption header in the muted text colour, made darker or lighter
// where the theme's muted colour would not read at 4.5:1 on the window background.
class QuickActionsSectionHeader : public ToolsSectionHeader {
  Q_OBJECT
 public:
  explicit QuickActionsSectionHeader(const QString& title, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void makeReadable();
};

// The rounded card a section's rows sit on: the theme's card background at 60 %, its edge the
// primary text colour at 8 % drawn inside, corner radius 10.
class QuickActionsCard : public QWidget {
  Q_OBJECT
 public:
  explicit QuickActionsCard(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One action of the launcher as a plain button: the section's symbol on a circle of its colour,
// the title over the shortcut, and a play symbol at the end. A blocked row (a recording that
// blocks screenshots) is disabled and drawn muted. The whole row takes clicks, Space and Return;
// its object name is the action identifier.
class QuickActionsRow : public QAbstractButton {
  Q_OBJECT
 public:
  struct Content {
    QString action;
    QString title;
    QString shortcut;
    QString symbol;
    QColor colour;  // the section's
    bool blocked = false;
  };
  explicit QuickActionsRow(const Content& content, QWidget* parent = nullptr);
  const Content& content() const { return m_content; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int kIconDiameter = 36;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Content m_content;
  ToolsLabel* m_title;
  ToolsLabel* m_shortcut;
};
