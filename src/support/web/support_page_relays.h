#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWebEnginePage;
class QWebEngineScript;
class SupportServiceConfiguration;

// A script of the support pages: run in the page's own world at document creation, main frame only.
QWebEngineScript supportDocumentScript(const QString& name, const QString& source);

// One message of the page scripts: its name, its body, and who sent it.
struct SupportScriptMessage {
  QString name;
  QVariant body;
  QUrl frameURL;        // the sending frame's document address
  bool mainFrame = false;
};

// Receives the messages of one name. Acts only on messages from the main frame of an https
// page on one of the support site's hosts; everything else is dropped silently.
class SupportScriptMessageHandler : public QObject {
  Q_OBJECT
 public:
  explicit SupportScriptMessageHandler(QObject* parent = nullptr);
  SupportScriptMessageHandler(const SupportServiceConfiguration& configuration, QObject* parent = nullptr);
  void didReceive(const SupportScriptMessage& message);
  static bool acceptsSender(const SupportScriptMessage& message, const SupportServiceConfiguration& configuration);

 protected:
  virtual void handle(const SupportScriptMessage& message) = 0;

 private:
  const SupportServiceConfiguration& m_configuration;
};

// "quilloraBlockedLink": a link the lock script refused; the body is not read.
class SupportBlockedLinkRelay final : public SupportScriptMessageHandler {
  Q_OBJECT
 public:
  using SupportScriptMessageHandler::SupportScriptMessageHandler;
  std::function<void()> onBlocked;

 protected:
  void handle(const SupportScriptMessage& message) override;
};

// "quilloraAccountLocation": the page's normalised path; a body that is not text arrives as "".
class SupportAccountLocationRelay final : public SupportScriptMessageHandler {
  Q_OBJECT
 public:
  using SupportScriptMessageHandler::SupportScriptMessageHandler;
  std::function<void(const QString&)> onPath;

 protected:
  void handle(const SupportScriptMessage& message) override;
};

// The object the page scripts post to, published on the page's web channel as "quilloraBridge".
// Only post() is reachable from the page.
class SupportScriptBridge final : public QObject {
  Q_OBJECT
 public:
  explicit SupportScriptBridge(QWebEnginePage* page);
  Q_INVOKABLE void post(const QString& name, const QVariant& body);

 private:
  friend class SupportPageMessaging;
  QPointer<QWebEnginePage> m_page;
  QHash<QString, QPointer<SupportScriptMessageHandler>> m_handlers;
};

// A page's receiving end of the script messages: the web channel with its bridge, and the
// channel's client and queue installed first among the page's main-frame scripts. The channel's
// transport exists only in the main frame, so every message comes from there; the handlers still
// check the page's address when it arrives.
class SupportPageMessaging final : public QObject {
  Q_OBJECT
 public:
  // Installs the channel and its scripts on `page`; lives as long as the page (its child).
  explicit SupportPageMessaging(QWebEnginePage* page);
  // Registers `handler` under `name` ("quilloraBlockedLink", "quilloraAccountLocation").
  void addHandler(const QString& name, SupportScriptMessageHandler* handler);

 private:
  QPointer<SupportScriptBridge> m_bridge;  // the page reaches its public slots, deleteLater too
};
