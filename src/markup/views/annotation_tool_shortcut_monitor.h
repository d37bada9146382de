#pragma once

#include "markup/annotation_tool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Lets single letters pick markup tools while the canvas shows: an application event filter
// that takes a letter key of the editor's own window when no text field has focus and no Ctrl,
// Alt or Super is held. Keys of other windows pass untouched. Removed with the monitor.
class AnnotationToolShortcutMonitor : public QObject {
  Q_OBJECT
 public:
  // `window` is any widget of the editor; its window is the one watched.
  AnnotationToolShortcutMonitor(QWidget* window, std::function<AnnotationTool()> currentTool,
                                std::function<void(AnnotationTool)> setCurrentTool, QObject* parent = nullptr);
  ~AnnotationToolShortcutMonitor() override;

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }

  // Whether a widget with focus takes typed text (so letters must reach it).
  static bool isTextInput(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_window;
  std::function<AnnotationTool()> m_currentTool;
  std::function<void(AnnotationTool)> m_setCurrentTool;
  bool m_enabled = true;
};
