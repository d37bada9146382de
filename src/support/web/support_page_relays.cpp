#include "support/web/support_page_relays.h"

#include "support/account/support_page_scripts.h"
#include "support/backend/support_service_configuration.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

SupportScriptMessageHandler::SupportScriptMessageHandler(QObject* parent)
    : SupportScriptMessageHandler(SupportServiceConfiguration::shared(), parent) {}

SupportScriptMessageHandler::SupportScriptMessageHandler(const SupportServiceConfiguration& configuration, QObject* parent)
    : QObject(parent), m_configuration(configuration) {}

bool SupportScriptMessageHandler::acceptsSender(const SupportScriptMessage& message,
                                                const SupportServiceConfiguration& configuration) {
  if (!message.mainFrame || message.frameURL.scheme() != QLatin1String("https")) return false;
  const QString host = message.frameURL.host().toLower();
  return !host.isEmpty() && (host == configuration.siteHost() || host == configuration.wwwHost());
}

void SupportScriptMessageHandler::didReceive(const SupportScriptMessage& message) {
  if (acceptsSender(message, m_configuration)) handle(message);
}

void SupportBlockedLinkRelay::handle(const SupportScriptMessage&) {
  if (onBlocked) onBlocked();
}

void SupportAccountLocationRelay::handle(const SupportScriptMessage& message) {
  if (!onPath) return;
  onPath(message.body.typeId() == QMetaType::QString ? message.body.toString() : QString());
}

SupportScriptBridge::SupportScriptBridge(QWebEnginePage* page) : QObject(page), m_page(page) {}

void SupportScriptBridge::post(const QString& name, const QVariant& body) {
  if (!m_page) return;
  const QPointer<SupportScriptMessageHandler> handler = m_handlers.value(name);
  if (!handler) return;
  // The channel's transport lives in the main frame only: the sender is the page's document.
  handler->didReceive({name, body, m_page->url(), true});
}

QWebEngineScript supportDocumentScript(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

SupportPageMessaging::SupportPageMessaging(QWebEnginePage* page) : QObject(page), m_bridge(new SupportScriptBridge(page)) {
  auto* channel = new QWebChannel(this);
  channel->registerObject(QStringLiteral("quilloraBridge"), m_bridge);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);
  const auto add = [page](const QString& name, const QString& source) {
    page->scripts().insert(supportDocumentScript(name, source));
  };
  add(QStringLiteral("quillora-webchannel"), SupportPageScripts::webChannelScript());
  add(QStringLiteral("quillora-message-bridge"), SupportPageScripts::messageBridgeScript());
}

void SupportPageMessaging::addHandler(const QString& name, SupportScriptMessageHandler* handler) {
  if (m_bridge) m_bridge->m_handlers.insert(name, handler);
}
