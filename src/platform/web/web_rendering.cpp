#include "platform/web/web_rendering.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

void configureWebRendering() {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
