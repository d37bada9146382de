#include "app/shortcuts/quillora_actions_bus_service.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

using namespace QuilloraAppIntents;

const QString QuilloraActionsBusService::serviceName = QStringLiteral("com.orbitalquarry.Quillora");
const QString QuilloraActionsBusService::objectPath = QStringLiteral("/com/orbitalquarry/Quillora/Actions");
const QString QuilloraActionsBusService::interfaceName = QStringLiteral("com.orbitalquarry.Quillora.Actions");

QuilloraActionsBusService::QuilloraActionsBusService(AppSettings& settings, Targets targets, QObject* parent)
    : QObject(parent), m_settings(settings), m_targets(std::move(targets)) {}

bool QuilloraActionsBusService::publish(QDBusConnection connection) {
  if (!connection.isConnected()) {
    qlog(QStringLiteral("⚠️ App Shortcuts: no session bus, actions unavailable to other programs"));
    return false;
  }
  if (!connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)) {
    qlog(QStringLiteral("⚠️ App Shortcuts: could not register ") + objectPath);
    return false;
  }
  if (!connection.registerService(serviceName)) {
    qlog(QStringLiteral("⚠️ App Shortcuts: the name ") + serviceName + QStringLiteral(" is taken: ") +
         connection.lastError().message());
    connection.unregisterObject(objectPath);
    return false;
  }
  return true;
}

void QuilloraActionsBusService::perform(const LaunchAction& action) {
  // The launcher's screenshot shortcut takes the default mode; the others have no argument.
  if (action.method == QLatin1String("TakeScreenshot")) TakeScreenshot(QString());
  else QMetaObject::invokeMethod(this, action.method.toLatin1().constData(), Qt::DirectConnection);
}

void QuilloraActionsBusService::refuse(const QString& what, const QString& value) {
  const QString message = QStringLiteral("Unknown %1 “%2”").arg(what, value);
  if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, message);
  qlog(QStringLiteral("🚫 App Shortcuts: ") + message);
}

void QuilloraActionsBusService::hotkey(const char* action) {
  if (m_targets.executeAction) m_targets.executeAction(QString::fromLatin1(action));
}

void QuilloraActionsBusService::TakeScreenshot(const QString& mode) {
  const std::optional<ScreenshotMode> chosen = screenshotMode(mode.isEmpty() ? QStringLiteral("fullscreen") : mode);
  if (!chosen) return refuse(QStringLiteral("screenshot mode"), mode);
  takeScreenshot(*chosen, m_settings, m_targets);
}

void QuilloraActionsBusService::ToggleRecording() { hotkey("recording_toggle"); }
void QuilloraActionsBusService::ToggleCamera() { hotkey("camera_toggle"); }
void QuilloraActionsBusService::ToggleToolkit() { hotkey("floating_toolkit_toggle"); }
void QuilloraActionsBusService::OpenArchive() { openArchive(m_targets); }
void QuilloraActionsBusService::ToggleMagnifier() { toggleMagnifier(m_targets); }
void QuilloraActionsBusService::ToggleMagnifierFreeze() { toggleMagnifierFreeze(m_targets); }
void QuilloraActionsBusService::OpenMagnifierControls() { openMagnifierControls(m_targets); }

void QuilloraActionsBusService::SetRecordingEngine(const QString& engine) {
  if (!engineRawValues().contains(engine)) return refuse(QStringLiteral("recording engine"), engine);
  setRecordingEngine(engine, m_settings);
}

void QuilloraActionsBusService::SetRecordingTarget(const QString& target) {
  if (!targetRawValues().contains(target)) return refuse(QStringLiteral("recording target"), target);
  if (setRecordingTarget(target, m_settings) || !calledFromDBus()) return;
  // A known target the current engine or display setup does not offer: the caller hears why.
  sendErrorReply(QDBusError::NotSupported,
                 QStringLiteral("The recording target “%1” is not available with the %2 engine and the %3 display setup")
                     .arg(target, m_settings.recordingEngine(), m_settings.displayMode()));
}

namespace QuilloraActionsClient {

Outcome ask(const LaunchAction& action, int timeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Outcome::noRunningCopy;
  const auto owner = bus.interface() ? bus.interface()->isServiceRegistered(QuilloraActionsBusService::serviceName)
                                     : QDBusReply<bool>();
  if (!owner.isValid() || !owner.value()) return Outcome::noRunningCopy;
  QDBusMessage call = QDBusMessage::createMethodCall(QuilloraActionsBusService::serviceName,
                                                     QuilloraActionsBusService::objectPath,
                                                     QuilloraActionsBusService::interfaceName, action.method);
  if (action.method == QLatin1String("TakeScreenshot")) call << QStringLiteral("fullscreen");
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return Outcome::done;
  const QString name = reply.errorName();
  if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
    return Outcome::noRunningCopy;
  qlog(QStringLiteral("❌ App Shortcuts: the running Quillora did not answer ") + action.method + QStringLiteral(": ") +
       reply.errorMessage());
  return Outcome::failed;
}

}  // namespace QuilloraActionsClient
