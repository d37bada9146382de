#include "markup/views/annotation_tool_shortcut_monitor.h"

#include "markup/annotation_tool_shortcut.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

AnnotationToolShortcutMonitor::AnnotationToolShortcutMonitor(QWidget* window, std::function<AnnotationTool()> currentTool,
                                                             std::function<void(AnnotationTool)> setCurrentTool,
                                                             QObject* parent)
    : QObject(parent), m_window(window), m_currentTool(std::move(currentTool)), m_setCurrentTool(std::move(setCurrentTool)) {
  qApp->installEventFilter(this);
}

AnnotationToolShortcutMonitor::~AnnotationToolShortcutMonitor() {
  if (qApp) qApp->removeEventFilter(this);
}

bool AnnotationToolShortcutMonitor::isTextInput(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
      qobject_cast<const QComboBox*>(widget))
    return true;
  // Web pages take typed text in their own fields.
  return widget->inherits("QWebEngineView") || widget->inherits("QQuickWidget") ||
         (widget->parentWidget() && widget->parentWidget()->inherits("QWebEngineView"));
}

bool AnnotationToolShortcutMonitor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !m_enabled || !m_window || !watched->isWidgetType())
    return QObject::eventFilter(watched, event);
  auto* receiver = static_cast<QWidget*>(watched);
  // Only the editor's own window; letters typed elsewhere in the application are not ours.
  if (receiver->window() != m_window->window()) return false;
  if (isTextInput(QApplication::focusWidget()) || isTextInput(receiver)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const auto tool = AnnotationToolShortcut::toolForKey(key->text());
  if (!tool) return false;
  if (m_setCurrentTool) m_setCurrentTool(*tool);
  return true;
}
