#pragma once

#include <QString>
#include <functional>

class WebBrowserDropBlockingWebView;
class WebBrowserNavigationDelegate;

// Makes the web view of a browser tab (and of the capture browser's hidden warm view): its own
// off-the-record profile, no windows opened by script, the page script that refuses dropped
// files in every frame, and the chosen browser theme's under-page colour.
class WebBrowserTabConfiguration {
 public:
  // `themeID` gives the chosen browser theme id at the moment a view is made.
  explicit WebBrowserTabConfiguration(std::function<QString()> themeID);

  // A new view (no parent) whose page reports to `delegate`.
  WebBrowserDropBlockingWebView* makeWebView(WebBrowserNavigationDelegate* delegate) const;

  // Refuses file drags inside the page as well: the page is the drop target for what the view
  // lets through.
  static QString dropBlockerUserScript();

 private:
  std::function<QString()> m_themeID;
};
