#include "web/browser/web_browser_tab_configuration.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

WebBrowserTabConfiguration::WebBrowserTabConfiguration(std::function<QString()> themeID)
    : m_themeID(std::move(themeID)) {}

QString WebBrowserTabConfiguration::dropBlockerUserScript() {
  return QStringLiteral(
      "(function () {\n"
      "  function refuseFiles(event) {\n"
      "    try {\n"
      "      var types = event.dataTransfer && event.dataTransfer.types;\n"
      "      if (!types) return;\n"
      "      for (var i = 0; i < types.length; i++) {\n"
      "        if (types[i] === 'Files') { event.preventDefault(); event.stopPropagation(); return; }\n"
      "      }\n"
      "    } catch (e) {}\n"
      "  }\n"
      "  document.addEventListener('dragover', refuseFiles, true);\n"
      "  document.addEventListener('drop', refuseFiles, true);\n"
      "})();");
}

WebBrowserDropBlockingWebView* WebBrowserTabConfiguration::makeWebView(WebBrowserNavigationDelegate* delegate) const {
  auto* view = new WebBrowserDropBlockingWebView();
  WebBrowserTabPage* page = view->tabPage();
  page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

  QWebEngineScript dropBlocker;
  dropBlocker.setName(QStringLiteral("quillora-drop-blocker"));
  dropBlocker.setSourceCode(dropBlockerUserScript());
  dropBlocker.setInjectionPoint(QWebEngineScript::DocumentCreation);
  dropBlocker.setWorldId(QWebEngineScript::MainWorld);
  dropBlocker.setRunsOnSubFrames(true);
  page->scripts().insert(dropBlocker);

  // A page without a background of its own is white, as in every browser, on screen, in
  // captures and in recordings: the browser theme colours the window's chrome, never the page.
  page->setBackgroundColor(Qt::white);
  page->setNavigationDelegate(delegate);
  return view;
}
