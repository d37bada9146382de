#pragma once

#include "app/shortcuts/quillora_app_intents.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <functional>

class AppSettings;

// The actions on the session bus: the running copy owns "com.orbitalquarry.Quillora" and
// answers on "/com/orbitalquarry/Quillora/Actions", one method per action. A value outside an
// action's choices is answered with InvalidArgs and does nothing; a recording target the current
// engine and display setup do not offer is answered with NotSupported; an accepted action is
// answered before it runs. RunHotkeyAction takes the identifiers of the hot-key dispatcher only.
// Each action is also taken as a signal of its name on that path and interface: what `dbus-send`
// sends when it is not told to wait for an answer.
class QuilloraActionsBusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.orbitalquarry.Quillora.Actions")
  // Written out because the bus has no overloads: generated from the slots, TakeScreenshot would
  // be listed twice, which bus browsers and binding generators reject. A call without a mode is
  // still taken (the zero-argument slot); the interface shows the form with one.
  Q_CLASSINFO("D-Bus Introspection",
              "  <interface name=\"com.orbitalquarry.Quillora.Actions\">\n"
              "    <method name=\"TakeScreenshot\">\n"
              "      <arg name=\"mode\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"ToggleRecording\"/>\n"
              "    <method name=\"ToggleCamera\"/>\n"
              "    <method name=\"ToggleToolkit\"/>\n"
              "    <method name=\"OpenArchive\"/>\n"
              "    <method name=\"ToggleMagnifier\"/>\n"
              "    <method name=\"ToggleMagnifierFreeze\"/>\n"
              "    <method name=\"OpenMagnifierControls\"/>\n"
              "    <method name=\"SetRecordingEngine\">\n"
              "      <arg name=\"engine\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"SetRecordingTarget\">\n"
              "      <arg name=\"target\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "    <method name=\"RunHotkeyAction\">\n"
              "      <arg name=\"action\" type=\"s\" direction=\"in\"/>\n"
              "    </method>\n"
              "  </interface>\n")
 public:
  static const QString serviceName;
  static const QString objectPath;
  static const QString interfaceName;

  QuilloraActionsBusService(AppSettings& settings, QuilloraAppIntents::Targets targets, QObject* parent = nullptr);

  // Registers the object and asks for the name; false (logged) when the bus refuses. While a
  // leaving copy still holds the name, this one queues for it and owns it once it is freed.
  bool publish(QDBusConnection connection);
  // Leaving: the name and the object are given up, and any action still arriving is refused.
  void withdraw(QDBusConnection connection);
  // What a copy started with `--action` does once it has launched itself.
  void perform(const QuilloraAppIntents::LaunchAction& action);

 public slots:
  // The default mode when called without one.
  void TakeScreenshot();
  void TakeScreenshot(const QString& mode);
  void ToggleRecording();
  void ToggleCamera();
  void ToggleToolkit();
  void OpenArchive();
  void ToggleMagnifier();
  void ToggleMagnifierFreeze();
  void OpenMagnifierControls();
  void SetRecordingEngine(const QString& engine);
  void SetRecordingTarget(const QString& target);
  // Any hot-key action by its identifier ("screenshot_selection"), as its hot key runs it.
  void RunHotkeyAction(const QString& action);

 private slots:
  // An action sent as a signal: run as the call of that name with the signal's arguments.
  void takeSignal(const QDBusMessage& message);

 private:
  void refuse(const QString& what, const QString& value);
  void hotkey(const char* action);
  void run(std::function<void()> work);

  AppSettings& m_settings;
  QuilloraAppIntents::Targets m_targets;
  bool m_withdrawn = false;
  QMetaObject::Connection m_ownerWatch;
};
