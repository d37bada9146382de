#pragma once

#include "ui/kit/views/tools_label.h"

// A caption header over a group: the title (upper-cased when asked) in the caption font at
// semibold weight, the palette's muted (tertiary) text colour, with letter tracking, 4 points in.
class ToolsSectionHeader : public ToolsLabel {
  Q_OBJECT
 public:
  explicit ToolsSectionHeader(const QString& title, bool usesUppercase = true, double tracking = 0.5,
                              QWidget* parent = nullptr);
  QString title() const { return m_title; }

 protected:
  bool event(QEvent* event) override;

 private:
  void track();
  QString m_title;
  double m_tracking;
};
