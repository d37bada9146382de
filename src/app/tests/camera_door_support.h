#pragma once

// What the camera door tests share: the camera windows as the user sees them, the name on a
// camera's stage, and the application's actions called on the session bus as another program would.
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/views/camera_core_preview_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace CameraDoors {

// The visible camera window whose title bar bears the label.
inline QWidget* cameraWindowNamed(const QString& accessibleLabel) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("cameraCoreWindow") && window->isVisible()) {
      auto* bar = window->findChild<QWidget*>(QStringLiteral("immersiveTitleBar"));
      if (bar && bar->accessibleName() == accessibleLabel) return window;
    }
  return nullptr;
}

// The name on the camera's stage: its one label that is neither the look's badge nor the status.
inline QString stageLabel(CameraCorePreviewView* content) {
  if (!content) return {};
  for (QLabel* label : content->preview()->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label != content->filterBadge() && label != content->statusLine() && label->isVisible()) return label->text();
  return {};
}

// A method of the application's actions on the session bus, with its text arguments; the answer
// comes while this process runs its events.
inline bool callActionsBus(const QString& method, const QStringList& arguments = {}) {
  QProcess gdbus;
  gdbus.start(QStringLiteral("gdbus"),
              QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                          QStringLiteral("com.orbitalquarry.Quillora"), QStringLiteral("--object-path"),
                          QStringLiteral("/com/orbitalquarry/Quillora/Actions"), QStringLiteral("--method"),
                          QStringLiteral("com.orbitalquarry.Quillora.Actions.") + method} +
                  arguments);
  QElapsedTimer waited;
  waited.start();
  while (gdbus.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    gdbus.waitForFinished(10);
  }
  return gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0;
}

}  // namespace CameraDoors
