#pragma once

#include <QButtonGroup>
#include <QFont>
#include <QStringList>
#include <QWidget>

class ToolkitMagnifierState;

// The caption-2 style: one step smaller than the caption font `caption`.
QFont toolsCaption2Font(QFont caption);

// A row of exclusive segments, one per choice, with a picker title for accessibility.
class ToolkitMagnifierSegmentedPicker : public QWidget {
  Q_OBJECT
 public:
  ToolkitMagnifierSegmentedPicker(const QString& title, const QStringList& segments, bool small,
                                  QWidget* parent = nullptr);
  int selectedIndex() const { return m_group.checkedId(); }
  // Shows `index` as chosen without announcing it.
  void setSelectedIndex(int index);
  QStringList segments() const { return m_segments; }

 signals:
  void chosen(int index);

 private:
  QButtonGroup m_group;
  QStringList m_segments;
};

// The look of the lens: its shape and outline colour, two segmented pickers bound to the shared
// magnifier state both ways. Compact: tighter spacing, smaller captions and controls; inside an
// inspector group the captions are section headers.
class ToolkitMagnifierStyleControlsView : public QWidget {
  Q_OBJECT
 public:
  ToolkitMagnifierStyleControlsView(ToolkitMagnifierState& state, bool compact, bool embeddedInInspectorGroup,
                                    QWidget* parent = nullptr);
  ToolkitMagnifierSegmentedPicker* shapePicker() const { return m_shape; }
  ToolkitMagnifierSegmentedPicker* outlinePicker() const { return m_outline; }

 private:
  void showState();

  ToolkitMagnifierState& m_state;
  ToolkitMagnifierSegmentedPicker* m_shape = nullptr;
  ToolkitMagnifierSegmentedPicker* m_outline = nullptr;
};
