#pragma once

#include "support/web/support_window_id.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class AppSettings;
class NotificationCenter;
class QuilloraToolkitWindowPinSession;
class SupportAccountModel;
class SupportLiveChatModel;
class SupportWindowChrome;
class SupportWindowOperations;
class SupportWindowSession;
class UserDefaults;

// The one way to open, bring forward, reload, reset and close the support windows: at most one
// window per identifier, kept in the registry from its first showing until it closes; its frame
// remembered under "SupportWindowFrame.<id>" when it closes and when the user resizes it; its
// pin state. Interface thread only.
class SupportWindowController final : public QObject {
  Q_OBJECT
 public:
  // What the windows use; tests put their own in place.
  struct Environment {
    UserDefaults* defaults = nullptr;
    NotificationCenter* center = nullptr;
    AppSettings* settings = nullptr;
    SupportAccountModel* account = nullptr;
    std::function<SupportLiveChatModel&()> liveChat;
  };
  static void setEnvironment(const Environment& environment);
  static void resetEnvironment();
  // Installs the windows as the account model's SupportWindowOperations and as the way the
  // administrator session closes the administration window. Once, at start-up.
  static void installOperations();
  // The account model's requests as the windows answer them.
  static SupportWindowOperations& operations();

  // None when the web engine cannot run in this process (as root): a notice says why instead.
  static SupportWindowController* show(SupportWindowID id);
  static void showAccount();
  static void showAccountSignIn();
  static void reloadForAccountChange();
  static void resetAfterSignOut(bool presentSignIn);
  static void close(SupportWindowID id);
  // "support:<id>" of every open window that is visible or minimised: what quit protection
  // lists.
  static QSet<QString> openWindowIdentifiers();
  static const QHash<SupportWindowID, SupportWindowController*>& controllers();
  static SupportWindowController* controllerFor(SupportWindowID id) { return controllers().value(id); }

  ~SupportWindowController() override;
  SupportWindowID windowID() const { return m_windowID; }
  SupportWindowSession& session() const { return *m_session; }
  QWidget* window() const { return m_window; }
  SupportWindowChrome* chrome() const;
  void setPinned(bool pinned);
  // A new chrome for the same session: the pages and their web view stay.
  void rebuildContent();
  void saveFrame();
  void windowWillClose();

 private:
  explicit SupportWindowController(SupportWindowID id);
  void restoreFrame();
  void present();

  SupportWindowID m_windowID;
  SupportWindowSession* m_session = nullptr;
  QPointer<QWidget> m_window;
  QPointer<SupportWindowChrome> m_chrome;
  QuilloraToolkitWindowPinSession* m_pinSession = nullptr;
  bool m_closing = false;
};
