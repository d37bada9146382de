#pragma once

#include "web/browser/launch/standalone_web_capture_view_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class StandaloneWebCaptureView;
#include "web/capture/views/web_capture_browser_window.h"

// One standalone capture window. The class keeps the open ones in opening order (at most 10,
// counted apart from the tabbed windows), places new ones against a reference frame, keeps
// their frames and closes them all when web-capture networking is switched off.
class StandaloneWebCaptureWindowController final : public QObject, public WebCaptureWindowControlling {
  Q_OBJECT
 public:
  explicit StandaloneWebCaptureWindowController(const StandaloneWebCaptureWindowConfiguration& configuration);
  ~StandaloneWebCaptureWindowController() override;

  static std::function<WebCaptureViewModelEnvironment()>& environmentFactory();
  // What the new-window button opens below the limit; none leaves the button without effect.
  static std::function<void()>& openAnotherWindowHandler();

  // None when networking is off or 10 are open (the limit alert is shown then).
  static StandaloneWebCaptureWindowController* openWindow(const QUrl& url,
                                                          const std::optional<QRectF>& cascadeReferenceFrame);
  static StandaloneWebCaptureWindowController* frontmostController();
  static void closeAllWindows();
  static QList<StandaloneWebCaptureWindowController*> openControllers();
  static void removeController(StandaloneWebCaptureWindowController* controller);

  const StandaloneWebCaptureWindowConfiguration& configuration() const { return m_configuration; }
  StandaloneWebCaptureViewModel& viewModel() const { return *m_viewModel; }
  WebCaptureBrowserWindow* window() const { return m_window; }
  StandaloneWebCaptureView* view() const { return m_view; }

  void closeWindow() override;
  void applyWindowPinState() override;
  void orderFrontRegardless() override;

 private:
  void saveFrame();
  void windowWillClose();

  StandaloneWebCaptureWindowConfiguration m_configuration;
  WebCaptureViewModelEnvironment m_environment;
  StandaloneWebCaptureViewModel* m_viewModel = nullptr;
  QPointer<WebCaptureBrowserWindow> m_window;
  StandaloneWebCaptureView* m_view = nullptr;
  bool m_closed = false;
};
