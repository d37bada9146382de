#include "platform/web/web_rendering.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

void configureWebRendering(WebGlShareContext shareContext) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  if (shareContext == WebGlShareContext::created) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return;
  }
  // Kept for the life of the process (Qt WebEngine reads its format whenever it starts) and never
  // created: without a platform context behind it, a context asked to share with it shares with
  // nothing.
  if (!qt_gl_global_share_context()) qt_gl_set_global_share_context(new QOpenGLContext);
}
