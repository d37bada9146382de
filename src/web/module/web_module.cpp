#include "web/module/web_module.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/module_location.h"
#include "support/backend/support_web_engine_availability.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPluginLoader>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace web_module_detail {

struct LoadState {
  bool tried = false;
  WebModule* module = nullptr;
  QString error;
};

LoadState& state() {
  static LoadState loaded;
  return loaded;
}

void loadOnce() {
  LoadState& load = state();
  if (load.tried) return;
  load.tried = true;
  QElapsedTimer loading;
  loading.start();
  const QString path = ModuleLocation::pathOf(QStringLiteral("quillora_web"));
  // Kept for the life of the process: its windows and services live until the end.
  auto* loader = new QPluginLoader(path);
  auto* module = qobject_cast<WebModule*>(loader->instance());
  if (!module) {
    load.error = loader->errorString();
    qlog(QStringLiteral("⚠️ Web: the web module could not be loaded from %1: %2").arg(path, load.error));
    return;
  }
  module->start();
  load.module = module;
  qlog(QStringLiteral("🌐 Web: module loaded in %1 ms").arg(loading.elapsed()));
}

void tell(const QString& message) {
  AlertRequest alert;
  alert.title = QStringLiteral("Web Pages Can\u2019t Open");
  alert.message = message;
  alert.style = AlertRequest::Style::warning;
  AlertPresenter::current().present(alert, [](int) {});
}

}  // namespace web_module_detail

using namespace web_module_detail;

WebModule* WebModules::load() {
  if (WebModule* module = state().module) return module;
  // As the root user the engine refuses its sandbox, and refusing ends the whole process: the
  // web windows stay closed instead, and the tray, the hot keys and any recording go on.
  if (SupportWebEngine::unavailableReason()) {
    qlog(QStringLiteral("⚠️ Web: not loading the web module as the root user without the engine's sandbox"));
    tell(QStringLiteral(
        "Web Capture, the Recording Browser and the support pages can\u2019t open while Quillora runs as the root "
        "user: the web engine that shows them refuses to run as root. Start Quillora as your own user to use "
        "them."));
    return nullptr;
  }
  loadOnce();
  if (!state().module)
    tell(QStringLiteral("Quillora\u2019s web component could not be loaded, so Web Capture, the Recording Browser "
                        "and the support pages can\u2019t open. Reinstalling Quillora may help.\n\n%1")
             .arg(state().error));
  return state().module;
}

WebModule* WebModules::loaded() { return state().module; }

void WebModules::prepareBeforeApplication() {
  // Kept for the life of the process: Qt WebEngine reads its format whenever it starts.
  if (!qt_gl_global_share_context()) qt_gl_set_global_share_context(new QOpenGLContext);
}
