#pragma once

#include "web/capture/fullpage/web_capture_step.h"
#include "web/capture/web_capture_bookmark.h"
#include "web/capture/web_capture_tab.h"
#include "web/capture/web_capture_view_model_environment.h"
#include "web/capture/web_capture_window_configuration.h"

#include <QList>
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
class WebCaptureSessionStore;
struct WebCaptureSessionSnapshot;

// The model of one tabbed capture window: its engine's tabs, the active tab, the address text
// and the status line, the commands of the window's controls, the full-page capture of the
// active page and the window's session. Every change is announced by `changed`. Interface
// thread only.
class WebCaptureViewModel final : public QObject {
  Q_OBJECT
 public:
  explicit WebCaptureViewModel(const WebCaptureWindowConfiguration& configuration,
                               WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard(),
                               QObject* parent = nullptr);
  ~WebCaptureViewModel() override;

  // Session restore needs both the user's choice and web-capture networking.
  static bool shouldRestoreLastSession(const AppSettings& settings);

  WebCaptureWindowControlling* windowController() const;
  void setWindowController(QObject* controller);

  WebCaptureEngine& engine() const { return *m_engine; }
  WebCaptureBackgroundURLWarmer& urlWarmer() const { return *m_urlWarmer; }
  WebCapturePageScanCoordinator& pageScans() const { return *m_pageScans; }
  WebCaptureSessionStore& sessionStore() const { return *m_sessionStore; }
  bool restoresLastSession() const { return m_restoresLastSession; }
  const WebCaptureViewModelEnvironment& environment() const { return m_environment; }

  const QList<WebCaptureTab>& tabs() const { return m_tabs; }
  std::optional<QUuid> activeTabID() const { return m_activeTabID; }
  void setActiveTabID(const std::optional<QUuid>& id);
  QString urlFieldText() const { return m_urlFieldText; }
  void setURLFieldText(const QString& text);
  std::optional<QString> statusMessage() const { return m_statusMessage; }
  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned);
  std::optional<QUuid> addressEditingTabID() const { return m_addressEditingTabID; }
  void setAddressEditingTabID(const std::optional<QUuid>& id) { m_addressEditingTabID = id; }

  std::optional<WebCaptureNavigationState> activeNavigationState() const;
  std::optional<WebCaptureTab> activeTab() const;

  void openURL(const QUrl& url);
  void submitAddress();
  void newTab();
  void closeTab(const QUuid& tabID);
  void goHome();
  void goBack();
  void goForward();
  bool isCaptureAvailable() const;
  bool canStartCapture() const;
  void captureFullPage();
  bool canBookmark() const;
  void addBookmark();
  void openBookmark(const WebCaptureBookmark& bookmark);
  void refreshAddressField();
  void refreshPageScans();
  void syncTabs();
  void persistSession();
  void prepareForClose();

 signals:
  void changed();

 private:
  void restoreSession(const WebCaptureSessionSnapshot& snapshot);
  void handleNavigationFailure(const QUuid& tabID, const QString& message);
  void handlePageStopped(const QUuid& tabID);
  void settingsChanged();
  void addressTextChanged(const QString& text);
  QUrl currentAddress(const QUuid& tabID) const;
  void setStatusMessage(const std::optional<QString>& message);
  // `completion` (when given) hears once whether the file was written.
  void saveCapturedImage(const QImage& image, const std::optional<QUrl>& pageURL,
                         std::function<void(const std::optional<WebCaptureSaveError>&)> completion = {});
  QCoro::Task<void> runFinalCapture(QUuid tabID, std::optional<double> width, std::optional<double> height,
                                    double scrollY);

  WebCaptureViewModelEnvironment m_environment;
  QPointer<QObject> m_windowControllerObject;
  WebCaptureEngine* m_engine = nullptr;
  QList<WebCaptureTab> m_tabs;
  std::optional<QUuid> m_activeTabID;
  QString m_urlFieldText;
  std::optional<QString> m_statusMessage;
  bool m_isWindowPinned = false;
  WebCaptureSessionStore* m_sessionStore = nullptr;
  bool m_restoresLastSession = false;
  quint64 m_settingsObserver = 0;
  std::optional<QUuid> m_addressEditingTabID;
  WebCaptureBackgroundURLWarmer* m_urlWarmer = nullptr;
  WebCapturePageScanCoordinator* m_pageScans = nullptr;
  // The running "Capture Full Page" of a validated page; cancelled when the window closes.
  WebCaptureCancellationToken m_finalCaptureCancel;
  bool m_settingsTaskQueued = false;
};
