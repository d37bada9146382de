#include "web/module/web_module.h"

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/module_location.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QPluginLoader>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace web_module_detail {

WebModule*& builtIn() {
  static WebModule* module = nullptr;
  return module;
}

struct LoadResult {
  WebModule* module = nullptr;
  QString error;
};

const LoadResult& loadOnce() {
  static const LoadResult result = [] {
    LoadResult out;
    if (WebModule* given = builtIn()) {
      given->start();
      out.module = given;
      return out;
    }
    QElapsedTimer loading;
    loading.start();
    const QString path = ModuleLocation::pathOf(QStringLiteral("quillora_web"));
    // Kept for the life of the process: its windows and services live until the end.
    auto* loader = new QPluginLoader(path);
    out.module = qobject_cast<WebModule*>(loader->instance());
    if (!out.module) {
      out.error = loader->errorString();
      qlog(QStringLiteral("⚠️ Web: the web module could not be loaded from %1: %2").arg(path, out.error));
      return out;
    }
    out.module->start();
    qlog(QStringLiteral("🌐 Web: module loaded in %1 ms").arg(loading.elapsed()));
    return out;
  }();
  return result;
}

bool& attempted() {
  static bool tried = false;
  return tried;
}

}  // namespace web_module_detail

using namespace web_module_detail;

WebModule* WebModules::load() {
  attempted() = true;
  const LoadResult& result = loadOnce();
  if (!result.module) {
    // Only the web windows are lost: the tray, the hot keys and any recording go on.
    AlertRequest alert;
    alert.title = QStringLiteral("Web Pages Can\u2019t Open");
    alert.message = QStringLiteral(
                        "Quillora\u2019s web component could not be loaded, so Web Capture, the Recording Browser "
                        "and the support pages can\u2019t open. Reinstalling Quillora may help.\n\n%1")
                        .arg(result.error);
    alert.style = AlertRequest::Style::warning;
    AlertPresenter::current().present(alert, [](int) {});
  }
  return result.module;
}

WebModule* WebModules::loaded() { return attempted() ? loadOnce().module : nullptr; }

void WebModules::prepareBeforeApplication() {
  // Kept for the life of the process: Qt WebEngine reads its format whenever it starts.
  if (!qt_gl_global_share_context()) qt_gl_set_global_share_context(new QOpenGLContext);
}

void WebModules::useBuiltIn(WebModule* module) { builtIn() = module; }
