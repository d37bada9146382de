#pragma once

#include "web/capture/web_capture_view_model_environment.h"
#include "web/capture/web_capture_window_configuration.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "web/capture/views/web_capture_browser_window.h"
class WebCaptureView;
class WebCaptureViewModel;

// One tabbed capture window: its model, its view and its frame. The class keeps the open
// windows in opening order (at most 10), opens the primary window and further ones, and runs
// the closing sequence: frame stored, session kept (primary window only), tabs dropped.
// Interface thread only.
class WebCaptureWindowController final : public QObject, public WebCaptureWindowControlling {
  Q_OBJECT
 public:
  static constexpr double kDefaultWidth = 900;
  static constexpr double kDefaultHeight = 700;
  static constexpr double kCascadeOffset = 28;

  explicit WebCaptureWindowController(const WebCaptureWindowConfiguration& configuration);
  ~WebCaptureWindowController() override;

  // The services new windows are made with (the application's shared ones unless replaced).
  static std::function<WebCaptureViewModelEnvironment()>& environmentFactory();

  // Brings the earliest-opened window forward, or opens the primary window.
  static void showPrimaryWindow();
  // Opens a further window cascaded from the one in front; false when networking is off or 10
  // are open (the limit alert is shown then).
  static bool openNewWindow();
  static WebCaptureWindowController* frontmostController();
  static void closeAllWindows();
  static QList<WebCaptureWindowController*> controllers();
  static WebCaptureWindowConfiguration primaryConfiguration();
  static WebCaptureWindowConfiguration additionalConfiguration(const std::optional<QRectF>& cascadeReferenceFrame);

  const WebCaptureWindowConfiguration& configuration() const { return m_configuration; }
  WebCaptureViewModel& viewModel() const { return *m_viewModel; }
  WebCaptureBrowserWindow* window() const { return m_window; }
  WebCaptureView* view() const { return m_view; }
  // Shows the window, makes it the active one and raises it.
  void makeKeyAndOrderFront();

  void closeWindow() override;
  void applyWindowPinState() override;
  void orderFrontRegardless() override;

 private:
  void placeWindow();
  void windowWillClose();
  void saveFrame();

  WebCaptureWindowConfiguration m_configuration;
  WebCaptureViewModelEnvironment m_environment;
  WebCaptureViewModel* m_viewModel = nullptr;
  QPointer<WebCaptureBrowserWindow> m_window;
  WebCaptureView* m_view = nullptr;
  bool m_closed = false;
};
