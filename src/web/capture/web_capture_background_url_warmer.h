#pragma once

#include "web/browser/web_browser_tab_configuration.h"
#include "web/browser/web_capture_error.h"
#include "web/browser/web_capture_url_warm_session.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <optional>

class AppSettings;
class Scheduler;
class WarmNavigationHandler;
class WebBrowserDropBlockingWebView;
class WebCaptureEngine;

// While the user types an address, loads it in a hidden web view once the typing pauses for
// 0.5 s; confirming the same address then hands that view, loading or loaded, to the tab
// instead of fetching the page again. At most one hidden view exists; its failures are silent.
class WebCaptureBackgroundURLWarmer final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTypingPauseMs = 500;
  static constexpr int kWarmViewWidth = 1280;
  static constexpr int kWarmViewHeight = 900;

  // Over the shared settings and the main scheduler.
  explicit WebCaptureBackgroundURLWarmer(QObject* parent = nullptr);
  WebCaptureBackgroundURLWarmer(AppSettings& settings, Scheduler& scheduler, QObject* parent = nullptr);
  ~WebCaptureBackgroundURLWarmer() override;

  WebCaptureURLWarmSession session;

  // Every change of the address-field text; `currentURL` is the active tab's address.
  void addressChanged(const QString& text, const QUrl& currentURL);
  // The user confirmed the text: adopts the warm view or loads the address in the tab. Passes
  // on the refusal of normalizedBrowserURL and the errors of WebCaptureEngine::load.
  std::optional<WebCaptureError> go(const QString& text, const QUuid& tabID, WebCaptureEngine& engine);
  void cancelPendingPause();
  void discardWarmWebView();

  WebBrowserDropBlockingWebView* warmWebView() const;
  int pauseGeneration() const { return m_pauseGeneration; }

 private:
  void beginWarmLoad(const QUrl& armedURL, int generation);
  void warmLoadFailed();

  AppSettings& m_settings;
  Scheduler& m_scheduler;
  WebBrowserTabConfiguration m_tabConfiguration;
  // The pending pause: destroying it drops the scheduled task.
  std::unique_ptr<QObject> m_pauseTask;
  int m_pauseGeneration = 0;
  QPointer<WebBrowserDropBlockingWebView> m_warmWebView;
  std::unique_ptr<WarmNavigationHandler> m_warmHandler;
};
