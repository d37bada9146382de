// Test utility (not shipped): loads the settings from a given configuration folder, applies the
// writes named on the command line and prints every notification posted, while loading and
// after each write, then the stored value of each written setting.
//
//   settings_probe <config-folder> [--recording-active] [setting=value | setting=<absent>]...
//
// A setting is named by property ("recordingOverlayWidth") or key ("RecordingOverlayWidth").
// --recording-active: the recording manager reports a running capture.

#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/recording_activity.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTextStream>

namespace {

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

class ActiveRecording final : public RecordingActivity {
 public:
  bool isRecording() const override { return true; }
  bool canChangeEngine() const override { return false; }
};

class PrintingAlertPresenter final : public AlertPresenter {
 public:
  void present(const AlertRequest& request, Completion completion) override {
    out() << "alert: " << request.title << " | " << request.message << Qt::endl;
    if (completion) completion(0);
  }
};

QString describe(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("<absent>");
  return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

void drainMainQueue() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    QTextStream(stderr) << "usage: settings_probe <config-folder> [--recording-active] [setting=value]...\n";
    return 2;
  }
  const QString folder = args.takeFirst();
  ActiveRecording activeRecording;
  if (args.removeAll(QStringLiteral("--recording-active")) > 0) RecordingActivity::install(&activeRecording);
  PrintingAlertPresenter presenter;
  AlertPresenter::install(&presenter);

  UserDefaults defaults(UserDefaults::defaultDomain(), folder);
  NotificationCenter center;
  center.addObserver({}, [](const Notification& n) {
    out() << "posted: " << n.name;
    for (auto it = n.userInfo.cbegin(); it != n.userInfo.cend(); ++it)
      out() << ' ' << it.key() << '=' << describe(it.value());
    out() << Qt::endl;
  });

  out() << "loading " << folder << Qt::endl;
  AppSettings settings(defaults, center, Scheduler::main());
  drainMainQueue();

  int status = 0;
  for (const QString& arg : args) {
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    const std::optional<SettingId> id = eq > 0 ? AppSettings::settingNamed(arg.left(eq)) : std::nullopt;
    if (!id) {
      out() << "error: no setting named '" << arg.left(eq) << "'" << Qt::endl;
      status = 2;
      continue;
    }
    const QString text = arg.mid(eq + 1);
    const QVariant value = text == QLatin1String("<absent>") ? QVariant() : QVariant(text);
    out() << "write: " << AppSettings::nameOf(*id) << " = " << describe(value) << Qt::endl;
    if (!settings.setValue(*id, value)) {
      out() << "error: " << AppSettings::nameOf(*id) << " cannot hold '" << text << "'" << Qt::endl;
      status = 2;
      continue;
    }
    drainMainQueue();
    const QString key = AppSettings::keyOf(*id);
    out() << "stored: " << key << " = " << describe(defaults.hasStoredValue(key) ? defaults.object(key) : QVariant())
          << Qt::endl;
  }
  defaults.synchronize();
  AlertPresenter::install(nullptr);
  RecordingActivity::install(nullptr);
  return status;
}
