#pragma once

#include "web/browser/launch/standalone_web_window_frames.h"
#include "web/capture/fullpage/web_capture_step.h"
#include "web/capture/web_capture_tab.h"
#include "web/capture/web_capture_view_model_environment.h"
#include "web/capture/web_capture_window_configuration.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class WebCaptureBackgroundURLWarmer;
class WebCaptureEngine;
class WebCapturePageScanCoordinator;

using StandaloneWebCaptureWindowConfiguration = StandaloneWebWindowConfiguration;

// The model of a standalone capture window: one engine with exactly one tab, its own warmer and
// scans; no tabs, home page, bookmarks or session. Every change is announced by `changed`.
// Interface thread only.
class StandaloneWebCaptureViewModel final : public QObject {
  Q_OBJECT
 public:
  explicit StandaloneWebCaptureViewModel(
      const StandaloneWebCaptureWindowConfiguration& configuration,
      WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard(),
      QObject* parent = nullptr);
  ~StandaloneWebCaptureViewModel() override;

  WebCaptureWindowControlling* windowController() const;
  void setWindowController(QObject* controller);

  WebCaptureEngine& engine() const { return *m_engine; }
  WebCapturePageScanCoordinator& pageScans() const { return *m_pageScans; }
  WebCaptureBackgroundURLWarmer& urlWarmer() const { return *m_urlWarmer; }
  const WebCaptureViewModelEnvironment& environment() const { return m_environment; }
  QUuid tabID() const { return m_tabID; }

  QString urlFieldText() const { return m_urlFieldText; }
  void setURLFieldText(const QString& text);
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned);

  std::optional<WebCaptureNavigationState> navigationState() const;
  void submitAddress();
  void reload();
  bool canReload() const;
  bool canStartCapture() const;
  QString captureHelpText() const;
  void captureFullPage();
  void syncFromEngine();
  void handleNavigationFailure(const QUuid& tabID, const QString& message);
  void handlePageStopped(const QUuid& tabID);
  void refreshPageScans();
  void addressTextChanged(const QString& text);
  std::optional<QUrl> currentPageURL() const;
  void showCaptureProgress(int section, int sections);
  // `completion` (when given) hears once whether the file was written.
  void saveFinalImage(const QImage& image, const std::optional<QUrl>& pageURL,
                      std::function<void(const std::optional<WebCaptureSaveError>&)> completion = {});
  void prepareForClose();

 signals:
  void changed();

 private:
  void setStatusMessage(const std::optional<QString>& message);
  QCoro::Task<void> runFinalCapture(std::optional<double> width, std::optional<double> height, double scrollY);

  WebCaptureViewModelEnvironment m_environment;
  QPointer<QObject> m_windowControllerObject;
  WebCaptureEngine* m_engine = nullptr;
  QUuid m_tabID;
  QString m_urlFieldText;
  std::optional<QString> m_statusMessage;
  bool m_isWindowPinned = false;
  quint64 m_settingsObserver = 0;
  quint64 m_configObserver = 0;
  WebCaptureBackgroundURLWarmer* m_urlWarmer = nullptr;
  WebCapturePageScanCoordinator* m_pageScans = nullptr;
  // The running "Capture Full Page" of a validated page; cancelled when the window closes.
  WebCaptureCancellationToken m_finalCaptureCancel;
};
