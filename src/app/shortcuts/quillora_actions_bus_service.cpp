#include "app/shortcuts/quillora_actions_bus_service.h"

#include "launcher/launch_action_names.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QMetaMethod>
#include <algorithm>

using namespace QuilloraAppIntents;

namespace {
QString busName(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
}  // namespace

const QString QuilloraActionsBusService::serviceName = busName(LaunchActionNames::busService);
const QString QuilloraActionsBusService::objectPath = busName(LaunchActionNames::busObjectPath);
const QString QuilloraActionsBusService::interfaceName = busName(LaunchActionNames::busInterface);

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
  // `dbus-send` without --print-reply sends a signal, not a call: each action is taken that way too.
  connection.connect(QString(), objectPath, interfaceName, QString(), this, SLOT(takeSignal(QDBusMessage)));
  QDBusConnectionInterface* names = connection.interface();
  if (!names) {
    qlog(QStringLiteral("⚠️ App Shortcuts: the bus cannot give out names, actions unavailable to other programs"));
    connection.unregisterObject(objectPath);
    return false;
  }
  // A copy that is leaving (still waiting for the desktop's dialog to be answered) may hold the
  // name yet: this one waits in the bus's queue and becomes the owner as soon as it is free.
  // The name passes straight from the leaving copy to this one: an owner change, not a registration.
  disconnect(m_ownerWatch);
  const QString ours = connection.baseService();
  m_ownerWatch = connect(names, &QDBusConnectionInterface::serviceOwnerChanged, this,
                         [ours](const QString& name, const QString&, const QString& owner) {
                           if (name == serviceName && owner == ours)
                             qlog(QStringLiteral("✅ App Shortcuts: the name ") + name + QStringLiteral(" is ours now"));
                         });
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      names->registerService(serviceName, QDBusConnectionInterface::QueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) {
    qlog(QStringLiteral("⚠️ App Shortcuts: the name ") + serviceName + QStringLiteral(" could not be asked for: ") +
         reply.error().message());
    connection.unregisterObject(objectPath);
    return false;
  }
  if (reply.value() == QDBusConnectionInterface::ServiceQueued)
    qlog(QStringLiteral("⏳ App Shortcuts: the name ") + serviceName +
         QStringLiteral(" is still held by a copy that is leaving; taking it once it is free"));
  return true;
}

void QuilloraActionsBusService::withdraw(QDBusConnection connection) {
  if (m_withdrawn) return;
  m_withdrawn = true;
  if (!connection.isConnected()) return;
  // Given up (or our place in its queue left) before the object goes, so that no caller finds
  // the name still ours with nothing behind it.
  if (QDBusConnectionInterface* names = connection.interface()) names->unregisterService(serviceName);
  connection.unregisterObject(objectPath);
}

void QuilloraActionsBusService::takeSignal(const QDBusMessage& message) {
  const QByteArray name = message.member().toLatin1();
  const QVariantList arguments = message.arguments();
  const QMetaObject* meta = metaObject();
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public) continue;
    if (method.name() != name || method.parameterCount() != arguments.size()) continue;
    if (arguments.isEmpty()) {
      method.invoke(this, Qt::DirectConnection);
      return;
    }
    if (arguments.size() == 1 && arguments.first().metaType() == QMetaType::fromType<QString>() &&
        method.parameterMetaType(0) == QMetaType::fromType<QString>()) {
      method.invoke(this, Qt::DirectConnection, Q_ARG(QString, arguments.first().toString()));
      return;
    }
  }
  qlog(QStringLiteral("🚫 App Shortcuts: no action takes the signal ") + message.member() + QStringLiteral(" (") +
       message.signature() + QLatin1Char(')'));
}

void QuilloraActionsBusService::perform(const LaunchAction& action) {
  // The launcher's screenshot shortcut takes the default mode; the others have no argument.
  if (action.method == QLatin1String("TakeScreenshot")) TakeScreenshot(QString());
  else if (action.method == QLatin1String("RunHotkeyAction")) RunHotkeyAction(action.argument);
  else QMetaObject::invokeMethod(this, action.method.toLatin1().constData(), Qt::DirectConnection);
}

void QuilloraActionsBusService::refuse(const QString& what, const QString& value) {
  const QString message = QStringLiteral("Unknown %1 “%2”").arg(what, value);
  if (calledFromDBus() && this->message().type() == QDBusMessage::MethodCallMessage)
    sendErrorReply(QDBusError::InvalidArgs, message);
  qlog(QStringLiteral("🚫 App Shortcuts: ") + message);
}

void QuilloraActionsBusService::run(std::function<void()> work) {
  // A call already under way when the quit began: this copy does nothing more, and says so.
  if (m_withdrawn) {
    if (calledFromDBus() && message().type() == QDBusMessage::MethodCallMessage)
      sendErrorReply(QDBusError::ServiceUnknown, QStringLiteral("Quillora is quitting"));
    qlog(QStringLiteral("🚫 App Shortcuts: an action came while quitting; not taken"));
    return;
  }
  // A caller on the bus (a desktop action, a script) is answered as soon as the request is
  // accepted; the work itself (a window to build, a capture to start) follows on the next turn of
  // the event loop, so the caller never waits for it.
  if (calledFromDBus())
    QMetaObject::invokeMethod(this, [this, work = std::move(work)] {
      if (!m_withdrawn) work();
    }, Qt::QueuedConnection);
  else work();
}

void QuilloraActionsBusService::hotkey(const char* action) {
  run([this, action] {
    if (m_targets.executeAction) m_targets.executeAction(QString::fromLatin1(action));
  });
}

void QuilloraActionsBusService::TakeScreenshot() { TakeScreenshot(QString()); }

void QuilloraActionsBusService::TakeScreenshot(const QString& mode) {
  const std::optional<ScreenshotMode> chosen = screenshotMode(mode.isEmpty() ? QStringLiteral("fullscreen") : mode);
  if (!chosen) return refuse(QStringLiteral("screenshot mode"), mode);
  run([this, chosen = *chosen] { takeScreenshot(chosen, m_settings, m_targets); });
}

void QuilloraActionsBusService::ToggleRecording() { hotkey("recording_toggle"); }
void QuilloraActionsBusService::ToggleCamera() { hotkey("camera_toggle"); }
void QuilloraActionsBusService::ToggleToolkit() { hotkey("floating_toolkit_toggle"); }
void QuilloraActionsBusService::OpenArchive() { run([this] { openArchive(m_targets); }); }
void QuilloraActionsBusService::ToggleMagnifier() { run([this] { toggleMagnifier(m_targets); }); }
void QuilloraActionsBusService::ToggleMagnifierFreeze() { run([this] { toggleMagnifierFreeze(m_targets); }); }
void QuilloraActionsBusService::OpenMagnifierControls() { run([this] { openMagnifierControls(m_targets); }); }

void QuilloraActionsBusService::RunHotkeyAction(const QString& action) {
  const QByteArray latin = action.toLatin1();
  const std::string_view id(latin.constData(), size_t(latin.size()));
  if (std::find(LaunchActionNames::hotkeyActions.begin(), LaunchActionNames::hotkeyActions.end(), id) ==
      LaunchActionNames::hotkeyActions.end())
    return refuse(QStringLiteral("hot-key action"), action);
  run([this, action] {
    if (m_targets.executeAction) m_targets.executeAction(action);
  });
}

void QuilloraActionsBusService::SetRecordingEngine(const QString& engine) {
  if (!engineRawValues().contains(engine)) return refuse(QStringLiteral("recording engine"), engine);
  const std::optional<AppSettings::ChangeRefusal> refusal = m_settings.changeRefusedNow(SettingId::recordingEngine, engine);
  setRecordingEngine(engine, m_settings);
  // Refused (the user is told too): the caller hears why, not a change made.
  if (refusal && calledFromDBus() && message().type() == QDBusMessage::MethodCallMessage)
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("The recording engine %1").arg(refusal->reason));
}

void QuilloraActionsBusService::SetRecordingTarget(const QString& target) {
  if (!targetRawValues().contains(target)) return refuse(QStringLiteral("recording target"), target);
  const bool offered = setRecordingTarget(target, m_settings);
  if (!calledFromDBus() || message().type() != QDBusMessage::MethodCallMessage) return;
  if (offered) {
    // Refused while a recording runs or starts (the user is told too): the caller hears why.
    if (m_settings.recordingTarget() != target)
      sendErrorReply(QDBusError::AccessDenied,
                     QStringLiteral("The recording target cannot change while a recording is running or starting"));
    return;
  }
  // A known target the current settings do not offer: the caller hears why.
  sendErrorReply(QDBusError::NotSupported,
                 m_settings.allowedRecordingTargets(true).contains(target)
                     ? QStringLiteral("The recording target “%1” is not available while web recording is off").arg(target)
                     : QStringLiteral("The recording target “%1” is not available with the %2 engine and the %3 display setup")
                           .arg(target, m_settings.recordingEngine(), m_settings.displayMode()));
}
