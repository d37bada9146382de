#include "settings_window/cards/views/microphone_permission_flow.h"

#include "platform/desktop/media_permissions.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QTimer>

namespace microphone_permission_detail {

class PermissionFlow : public QObject {
 public:
  PermissionFlow(AppSettings& settings, SettingId setting, QString message)
      : m_settings(&settings), m_setting(setting), m_message(std::move(message)), m_lastValue(value()) {
    connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
      if (id == m_setting) settingChanged();
    });
  }
  int users = 0;

 private:
  bool value() const { return m_settings && m_settings->value(m_setting).toBool(); }
  void turnOff() {
    if (m_settings) m_settings->setValue(m_setting, false);
  }

  void settingChanged() {
    const bool on = value();
    if (on == m_lastValue) return;
    m_lastValue = on;
    if (!on) return;
    switch (MediaPermissions::current().audioAuthorizationStatus()) {
      case MediaPermissions::Status::restricted:
      case MediaPermissions::Status::denied: {
        // Back off first, so the switch shows off before the alert appears.
        turnOff();
        AlertRequest request;
        request.title = tr("Microphone Permission Required");
        request.message = m_message;
        request.buttons = {tr("Open Settings"), tr("Cancel")};
        request.style = AlertRequest::Style::informational;
        request.cancelButton = 1;
        AlertPresenter::current().present(request, [](int button) {
          if (button == 0) qlog(QStringLiteral("ℹ️ Microphone: this desktop has no microphone privacy page to open"));
        });
        break;
      }
      case MediaPermissions::Status::notDetermined: {
        QPointer<AppSettings> settings = m_settings;
        const SettingId setting = m_setting;
        QTimer::singleShot(0, this, [settings, setting] {
          MediaPermissions::current().requestAudioAccess([settings, setting](bool granted) {
            // The answer may come on any thread; the setting is written on the interface thread.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [settings, setting, granted] {
              if (!granted && settings) settings->setValue(setting, false);
            }, Qt::QueuedConnection);
          });
        });
        break;
      }
      case MediaPermissions::Status::authorized: break;
    }
  }

  QPointer<AppSettings> m_settings;
  SettingId m_setting;
  QString m_message;
  bool m_lastValue;
};

using FlowKey = QPair<const AppSettings*, int>;

QHash<FlowKey, PermissionFlow*>& flows() {
  static QHash<FlowKey, PermissionFlow*> all;
  return all;
}

}  // namespace microphone_permission_detail

namespace MicrophonePermissionFlow {

using microphone_permission_detail::PermissionFlow;

void retain(AppSettings& settings, SettingId setting, const QString& message) {
  PermissionFlow*& flow = microphone_permission_detail::flows()[{&settings, int(setting)}];
  if (!flow) flow = new PermissionFlow(settings, setting, message);
  ++flow->users;
}

void release(const AppSettings& settings, SettingId setting) {
  auto& all = microphone_permission_detail::flows();
  auto it = all.find({&settings, int(setting)});
  if (it == all.end()) return;
  if (--it.value()->users == 0) {
    it.value()->deleteLater();
    all.erase(it);
  }
}

}  // namespace MicrophonePermissionFlow
