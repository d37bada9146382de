#pragma once

#include "tools/floating_toolkit/floating_toolkit_doors.h"

#include <QWidget>

class AppSettings;
class FloatingToolbarContent;
class FloatingToolkitButton;
class Scheduler;

// The root of the toolkit panel: the full bar on a rounded translucent surface (12 pixels of
// room at its sides, 8 above and below), or, while the collapsible mode is on and the bar is
// collapsed, a 52 × 52 pill whose chevron unfolds it. It keeps its own ideal size and reports it
// to the settings each time its layout changes, for the panel to follow.
class FloatingToolkitView : public QWidget {
  Q_OBJECT
 public:
  FloatingToolkitView(AppSettings& settings, const FloatingToolkitDoors& doors, Scheduler& scheduler,
                      QWidget* parent = nullptr);

  bool showsPill() const;
  FloatingToolbarContent* content() const { return m_content; }
  FloatingToolkitButton* pillButton() const { return m_pill; }
  void recordingStateChanged();

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyMode();
  void report();

  AppSettings& m_settings;
  FloatingToolbarContent* m_content;
  FloatingToolkitButton* m_pill;
};
