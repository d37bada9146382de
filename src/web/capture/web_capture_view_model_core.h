#pragma once

#include "web/capture/fullpage/web_capture_step.h"
#include "web/capture/web_capture_view_model_environment.h"
#include "web/capture/web_capture_window_configuration.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class WebCaptureBackgroundURLWarmer;
class WebCaptureEngine;
class WebCapturePageScanCoordinator;

// What every capture window's model has, tabbed or standalone: an engine with its URL warmer and
// page scans, the address text, the status line, the pin, the window controller, and the
// full-page capture of the shown page from start to saved file. Every change is announced by
// `changed`. Interface thread only.
class WebCaptureViewModelCore : public QObject {
  Q_OBJECT
 public:
  ~WebCaptureViewModelCore() override;

  WebCaptureWindowControlling* windowController() const;
  void setWindowController(QObject* controller);

  WebCaptureEngine& engine() const { return *m_engine; }
  WebCaptureBackgroundURLWarmer& urlWarmer() const { return *m_urlWarmer; }
  WebCapturePageScanCoordinator& pageScans() const { return *m_pageScans; }
  const WebCaptureViewModelEnvironment& environment() const { return m_environment; }

  QString urlFieldText() const { return m_urlFieldText; }
  void setURLFieldText(const QString& text);
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned);

  void refreshPageScans();
  void handleNavigationFailure(const QUuid& tabID, const QString& message);
  void handlePageStopped(const QUuid& tabID);
  void showCaptureProgress(int section, int sections);
  // `completion` (when given) hears once whether the file was written.
  void saveFinalImage(const QImage& image, const std::optional<QUrl>& pageURL,
                      std::function<void(const std::optional<WebCaptureSaveError>&)> completion = {});

 signals:
  void changed();

 protected:
  explicit WebCaptureViewModelCore(WebCaptureViewModelEnvironment environment, QObject* parent);

  // The tab whose page the window shows: it is scanned, and its failures reach the status line.
  virtual std::optional<QUuid> shownTabID() const = 0;
  // The page address a finished full-page capture of the tab is saved under.
  virtual std::optional<QUrl> finalCapturePageURL(const QUuid& tabID) const = 0;
  // The address text changed (typed or set): the warmer looks ahead.
  virtual void addressTextChanged(const QString& text) = 0;

  // Hears the engine: `onTabsChanged` while this model lives, navigation failures and stopped
  // pages through handleNavigationFailure and handlePageStopped.
  void watchEngine(std::function<void()> onTabsChanged);
  void setStatusMessage(const std::optional<QString>& message);
  // Captures the tab from the scans that validated it, reporting progress, then saves the image.
  void startFinalCapture(const QUuid& tabID);

  WebCaptureViewModelEnvironment m_environment;
  QPointer<QObject> m_windowControllerObject;
  WebCaptureEngine* m_engine = nullptr;
  QString m_urlFieldText;
  std::optional<QString> m_statusMessage;
  bool m_isWindowPinned = false;
  WebCaptureBackgroundURLWarmer* m_urlWarmer = nullptr;
  WebCapturePageScanCoordinator* m_pageScans = nullptr;
  // The running "Capture Full Page" of a validated page; cancelled when the window closes.
  WebCaptureCancellationToken m_finalCaptureCancel;

 private:
  QCoro::Task<void> runFinalCapture(QUuid tabID, std::optional<double> width, std::optional<double> height,
                                    double scrollY);
};
