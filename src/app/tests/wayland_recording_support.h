#pragma once

// What the Wayland recording tests share: the settings a run starts with, the doors they drive
// (the session bus), and what they read back (the movies, the notices, the history, what the
// desktop's portal was asked).
#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/wayland_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariantMap>
#include <QtTest>

namespace WaylandRecordingSupport {

// The test desktop as each test starts: every share approved, the first display offered, no
// calls remembered.
inline bool approveEveryShare() {
  return TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")) &&
         TestPortalBackend::setMonitor(QStringLiteral("Meta-0")) && TestPortalBackend::clearCalls();
}

inline QString videos() { return QDir::home().filePath(QStringLiteral("Videos")); }

inline QStringList movies() {
  QStringList paths;
  for (const QFileInfo& info :
       QDir(videos()).entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files, QDir::Time | QDir::Reversed))
    paths << info.absoluteFilePath();
  return paths;
}

inline bool seed(const QString& engine, const QString& target, const QVariantMap& more = {}) {
  UserDefaults defaults(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  defaults.set(QStringLiteral("RecordingEngine"), engine);
  defaults.set(QStringLiteral("RecordingTarget"), target);
  defaults.set(QStringLiteral("LastMobilityCoreRecordingTarget"), target);
  defaults.set(QStringLiteral("LastAppCoreRecordingTarget"), target);
  defaults.set(QStringLiteral("RecordMicrophone"), false);
  defaults.set(QStringLiteral("AppCoreMicrophoneEnabled"), false);
  defaults.set(QStringLiteral("ShowInformationNotes"), false);
  for (auto it = more.begin(); it != more.end(); ++it) defaults.set(it.key(), it.value());
  return defaults.synchronize();
}

inline double movieSeconds(const QString& path) {
  return MediaTools::ffprobe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}


// The application, up and answering on the bus.
inline bool ready(QuilloraAppProcess& app) {
  return app.waitForLine(QStringLiteral("✅ App Shortcuts parameters refreshed"), 60000);
}

// The notices sent since the stand-in's record was cleared, as "title\nbody".
inline QStringList notices() {
  QStringList all;
  for (const DBusMockCall& call : dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify")))
    all << call.arguments.value(3).toString() + QLatin1Char('\n') + call.arguments.value(4).toString();
  return all;
}

// Every notice but the start's "Quillora Is Running", which is told 4 s after the start where the
// session's tray host has not answered by then (under load it may not have).
inline QStringList noticesButTheStartOne() {
  QStringList said = notices();
  said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
  return said;
}

inline void clearNotices() {
  clearDBusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));
}

inline int historyCount(const QString& fileName) {
  QFile file(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  int n = 0;
  for (const QJsonValue& record : QJsonDocument::fromJson(file.readAll()).array())
    n += record.toObject().value(QStringLiteral("fileName")).toString() == fileName;
  return n;
}

// How the desktop answered each screen-cast start it was asked for: "asked" (its chooser would
// have shown) or "restored" (a kept choice stood in for it).
inline QStringList screenCastConsents() {
  QStringList consents;
  for (const QJsonValue& call : TestPortalBackend::calls()) {
    const QJsonObject object = call.toObject();
    if (object.value(QStringLiteral("portal")).toString() == QLatin1String("screencast") &&
        object.value(QStringLiteral("method")).toString() == QLatin1String("Start"))
      consents << object.value(QStringLiteral("consent")).toString();
  }
  return consents;
}

// The application's log, kept in the session's logs/ folder when the test is over (a failure's
// message holds only its end).
class KeptLog {
 public:
  KeptLog(const QuilloraAppProcess& app, QString name) : m_app(app), m_name(std::move(name)) {}
  ~KeptLog() {
    QFile file(qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/logs/") + m_name + QStringLiteral(".log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(m_app.log().toUtf8() + "\n");
  }
  KeptLog(const KeptLog&) = delete;
  KeptLog& operator=(const KeptLog&) = delete;

 private:
  const QuilloraAppProcess& m_app;
  QString m_name;
};

// A movie a failed check looked at, kept in the session's logs/ folder beside the application's
// log (the test's home goes with the test).
class KeptMovieOnFailure {
 public:
  explicit KeptMovieOnFailure(QString movie) : m_movie(std::move(movie)) {}
  ~KeptMovieOnFailure() {
    if (!QTest::currentTestFailed() || m_movie.isEmpty()) return;
    const QString logs = qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR") + QStringLiteral("/logs/");
    QFile::copy(m_movie, logs + QFileInfo(m_movie).fileName());
  }
  KeptMovieOnFailure(const KeptMovieOnFailure&) = delete;
  KeptMovieOnFailure& operator=(const KeptMovieOnFailure&) = delete;

 private:
  QString m_movie;
};

}  // namespace WaylandRecordingSupport
