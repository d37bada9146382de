#pragma once

#include "web/capture/web_capture_bookmark.h"
#include "web/capture/web_capture_tab.h"
#include "web/capture/web_capture_view_model_core.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class WebCaptureSessionStore;
struct WebCaptureSessionSnapshot;

// The model of one tabbed capture window: its engine's tabs, the active tab, the address text
// and the status line, the commands of the window's controls, the full-page capture of the
// active page and the window's session. Every change is announced by `changed`. Interface
// thread only.
class WebCaptureViewModel final : public WebCaptureViewModelCore {
  Q_OBJECT
 public:
  explicit WebCaptureViewModel(const WebCaptureWindowConfiguration& configuration,
                               WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard(),
                               QObject* parent = nullptr);
  ~WebCaptureViewModel() override;

  // Session restore needs both the user's choice and web-capture networking.
  static bool shouldRestoreLastSession(const AppSettings& settings);

  WebCaptureSessionStore& sessionStore() const { return *m_sessionStore; }
  bool restoresLastSession() const { return m_restoresLastSession; }

  const QList<WebCaptureTab>& tabs() const { return m_tabs; }
  std::optional<QUuid> activeTabID() const { return m_activeTabID; }
  void setActiveTabID(const std::optional<QUuid>& id);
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
  void syncTabs();
  void persistSession();
  void prepareForClose();

 protected:
  std::optional<QUuid> shownTabID() const override { return m_activeTabID; }
  std::optional<QUrl> finalCapturePageURL(const QUuid& tabID) const override;
  void addressTextChanged(const QString& text) override;

 private:
  void restoreSession(const WebCaptureSessionSnapshot& snapshot);
  void settingsChanged();
  QUrl currentAddress(const QUuid& tabID) const;

  QList<WebCaptureTab> m_tabs;
  std::optional<QUuid> m_activeTabID;
  WebCaptureSessionStore* m_sessionStore = nullptr;
  bool m_restoresLastSession = false;
  quint64 m_settingsObserver = 0;
  std::optional<QUuid> m_addressEditingTabID;
  bool m_settingsTaskQueued = false;
};
