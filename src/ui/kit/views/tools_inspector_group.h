#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled section of an inspector: a header (not upper-cased, tracking 0.5) over its content,
// which stacks 10 points apart, padded 12, in a grouped panel stretched to the full width.
class ToolsInspectorGroup : public QWidget {
  Q_OBJECT
 public:
  explicit ToolsInspectorGroup(const QString& title, QWidget* parent = nullptr);
  void addContent(QWidget* widget);
  QWidget* panel() const { return m_panel; }

 private:
  QWidget* m_panel;
  QVBoxLayout* m_content;
};
