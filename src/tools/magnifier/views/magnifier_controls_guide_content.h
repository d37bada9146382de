#pragma once

#include <QScrollArea>

class ToolkitMagnifierSettingsPanel;

// What the Magnifier Controls guide window shows: the settings panel with its lens controls and
// without the introductory line, 20 in from every edge, scrolling vertically only, on the tool
// windows' background.
class MagnifierControlsGuideContent : public QScrollArea {
  Q_OBJECT
 public:
  explicit MagnifierControlsGuideContent(QWidget* parent = nullptr);
  // Over a given panel (tests).
  explicit MagnifierControlsGuideContent(ToolkitMagnifierSettingsPanel* panel, QWidget* parent = nullptr);
  ToolkitMagnifierSettingsPanel* panel() const { return m_panel; }

 private:
  ToolkitMagnifierSettingsPanel* m_panel;
};
