#pragma once

// What the Wayland recording tests share: the settings a run starts with, the doors they drive
// (the session bus), and what they read back (the movies, the notices, the history, what the
// desktop's portal was asked).
#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/frame_counter_band.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/wayland_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include <cmath>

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

// The frame counters in the pictures the desktop sent the application, read through the test
// session's picture probe (QUILLORA_TEST_PICTURE_PROBE, platform/capture/portal/
// desktop_share_stream.cpp). A compositor records its screen cast when it has time to: on a busy
// machine a counter the client drew, and the compositor showed, can be replaced by the next one
// before the cast takes a picture, so the desktop never sends it. What the application must keep
// is what it was sent.
class SentCounters {
 public:
  // Before the application starts (it reads the variable then).
  SentCounters() : m_path(m_dir.filePath(QStringLiteral("probe"))), m_old(qgetenv("QUILLORA_TEST_PICTURE_PROBE")) {
    qputenv("QUILLORA_TEST_PICTURE_PROBE", m_path.toLocal8Bit());
  }
  ~SentCounters() {
    // A failed test's probe stays in the session's logs/ folder (the test's home goes with it),
    // the latest failure's in place of an earlier one's.
    const QString session = qEnvironmentVariable("QUILLORA_TEST_SESSION_DIR");
    if (QTest::currentTestFailed() && !session.isEmpty()) {
      for (const QString& suffix : {QString(), QStringLiteral(".grey"), QStringLiteral(".trace")}) {
        const QString kept = session + QStringLiteral("/logs/picture-probe") + suffix;
        QFile::remove(kept);
        QFile::copy(m_path + suffix, kept);
      }
    }
    if (m_old.isEmpty()) qunsetenv("QUILLORA_TEST_PICTURE_PROBE");
    else qputenv("QUILLORA_TEST_PICTURE_PROBE", m_old);
  }
  SentCounters(const SentCounters&) = delete;
  SentCounters& operator=(const SentCounters&) = delete;

  // Before a recording starts: the band whose top left is `band` in the pixels of the stream it
  // reads, and nothing sent before.
  bool watch(QPoint band) {
    // Emptied, not removed: a stream the application still reads goes on appending to it.
    QFile pictures(m_path + QStringLiteral(".grey"));
    QFile trace(m_path + QStringLiteral(".trace"));
    QFile file(m_path);
    return pictures.open(QIODevice::WriteOnly | QIODevice::Truncate) && trace.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QStringLiteral("%1 %2 %3 %4\n")
                          .arg(band.x())
                          .arg(band.y())
                          .arg(FrameCounterBand::kWidth)
                          .arg(FrameCounterBand::kHeight)
                          .toLatin1()) > 0;
  }

  // The counters of the pictures sent since, in the order they came (unreadable ones left out).
  QList<quint32> counters() const {
    QFile file(m_path + QStringLiteral(".grey"));
    QList<quint32> read;
    if (!file.open(QIODevice::ReadOnly)) return read;
    const QByteArray pictures = file.readAll();
    const qsizetype bytes = qsizetype(FrameCounterBand::kWidth) * FrameCounterBand::kHeight;
    for (qsizetype at = 0; at + bytes <= pictures.size(); at += bytes) {
      const QImage picture(reinterpret_cast<const uchar*>(pictures.constData() + at), FrameCounterBand::kWidth,
                           FrameCounterBand::kHeight, FrameCounterBand::kWidth, QImage::Format_Grayscale8);
      if (const std::optional<quint32> counter = FrameCounterBand::read(picture, QPoint(0, 0))) read << *counter;
    }
    return read;
  }

 private:
  QTemporaryDir m_dir;
  QString m_path;
  QByteArray m_old;
};

// Where a movie's time skips ticks of its frame rate: a loaded machine's engine may skip a tick
// (or let its picture go before the file), and the picture before then lasts that much longer.
// What the desktop sent in such a gap may be missing; anywhere else it is lost.
struct MovieSkips {
  bool read = false;  // the movie's pictures and their times were read
  QString error;
  qint64 ticks = 0;            // the ticks skipped in all
  QSet<quint32> inGaps;        // the counters between the pictures on either side of a gap
};

// The ticks the engine said it skipped in the last recording its log tells of ("… frames during
// recording (N frames written, M skipped …"); 0 when it wrote a frame for each.
inline qint64 ticksTheEngineSkipped(const QString& log) {
  const QStringList said = log.split(QLatin1Char('\n')).filter(QStringLiteral(" frames during recording ("));
  if (said.isEmpty()) return 0;
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\d+ frames written, (\\d+) skipped")).match(said.last());
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// `shown` holds the counter of each of the movie's pictures (each readable).
inline MovieSkips movieSkips(const QString& movie, const QList<quint32>& shown, double fps) {
  MovieSkips skips;
  const QList<double> starts = MediaTools::pictureStarts(movie, &skips.error);
  if (starts.size() != shown.size()) {
    skips.error += QStringLiteral(" %1 picture times for %2 pictures").arg(starts.size()).arg(shown.size());
    return skips;
  }
  skips.read = true;
  for (qsizetype i = 1; i < starts.size(); ++i) {
    const qint64 skipped = std::llround((starts[i] - starts[i - 1]) * fps) - 1;
    if (skipped <= 0) continue;
    skips.ticks += skipped;
    for (quint32 counter = shown[i - 1] + 1; counter < shown[i]; ++counter) skips.inGaps.insert(counter);
  }
  return skips;
}

// What is wrong with the counters a movie shows, judged by those the desktop sent: empty when the
// movie shows them in order, holds every one sent from its first to its last (but those `excused`,
// sent where the movie skipped ticks), and none that was not sent. Says, on the side, the counters
// the desktop never sent and those excused that the movie lacks.
inline QString counterFaults(const QString& what, const QList<quint32>& shown, const QList<quint32>& sent,
                             const QSet<quint32>& excused = {}) {
  if (shown.isEmpty()) return what + QStringLiteral(": the movie shows no counter");
  if (sent.isEmpty()) return what + QStringLiteral(": the desktop sent no picture with a counter");
  QStringList backwards;
  for (qsizetype i = 1; i < shown.size(); ++i)
    if (shown[i] < shown[i - 1]) backwards << QStringLiteral("%1 after %2").arg(shown[i]).arg(shown[i - 1]);
  const QSet<quint32> seen(shown.begin(), shown.end());
  const QSet<quint32> given(sent.begin(), sent.end());
  QStringList lost, skipped, unsent, invented;
  for (quint32 counter = shown.first(); counter <= shown.last(); ++counter) {
    if (given.contains(counter) && !seen.contains(counter))
      (excused.contains(counter) ? skipped : lost) << QString::number(counter);
    if (!given.contains(counter) && !seen.contains(counter)) unsent << QString::number(counter);
    if (!given.contains(counter) && seen.contains(counter)) invented << QString::number(counter);
  }
  qInfo("%s: counters %u to %u, %lld distinct, of %lld pictures the desktop sent; counters it never sent: %s",
        qPrintable(what), shown.first(), shown.last(), qint64(seen.size()), qint64(sent.size()),
        unsent.isEmpty() ? "none" : qPrintable(unsent.join(QLatin1Char(' '))));
  if (!skipped.isEmpty())
    qInfo("%s: sent where the movie skipped ticks, and not in it: %s", qPrintable(what),
          qPrintable(skipped.join(QLatin1Char(' '))));
  QStringList faults;
  if (!backwards.isEmpty()) faults << QStringLiteral("counters out of order: ") + backwards.join(QStringLiteral(", "));
  if (!lost.isEmpty()) faults << QStringLiteral("the movie lacks the frames the desktop sent ") + lost.join(QLatin1Char(' '));
  // A picture in the movie that the probe never saw: the probe watches the wrong place.
  if (!invented.isEmpty()) faults << QStringLiteral("the desktop sent no picture of ") + invented.join(QLatin1Char(' '));
  return faults.isEmpty() ? QString() : what + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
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
