// The start of a recording as a user meets it, driven through the hot keys of the running
// application: the microphone is heard without a gap whatever latency its source reports, and an AppCore recording lasts as long as the time between its hot keys.
#include "platform/testing/test_registry.h"

#include "app/shortcuts/quillora_actions_bus_service.h"
#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/status_notifier_menu.h"
#include "platform/testing/status_notifier_watcher.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

const QString kSaved = QStringLiteral("📢 Notification sent: Recording Saved");

QStringList timingMovies() {
  QStringList movies;
  for (const QFileInfo& info : QDir(QDir::home().filePath(QStringLiteral("Videos")))
                                   .entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files, QDir::Time))
    movies << info.absoluteFilePath();
  return movies;
}

bool timingSeed(const QString& engine, bool microphone) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), engine);
  seed.set(QStringLiteral("RecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("LastMobilityCoreRecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("LastAppCoreRecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("RecordMicrophone"), microphone);
  seed.set(QStringLiteral("AppCoreMicrophoneEnabled"), microphone);
  return seed.synchronize();
}

// Waits (bounded) until the application has logged `fragment` `times` times.
bool timingWaitForCount(QuilloraAppProcess& app, const QString& fragment, int times, int timeoutMs = 30000) {
  QElapsedTimer waiting;
  waiting.start();
  while (app.count(fragment) < times && waiting.elapsed() < timeoutMs) app.pump(100);
  return app.count(fragment) >= times;
}

void timingHotKey() {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
}

// The pause toggle through the door a row names: the hot key, or the action bus.
void timingPauseToggle(const QString& door) {
  if (door == QLatin1String("hotkey")) {
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    return;
  }
  SessionTools::output(QStringLiteral("gdbus"),
                       {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                        QuilloraActionsBusService::serviceName, QStringLiteral("--object-path"),
                        QuilloraActionsBusService::objectPath, QStringLiteral("--method"),
                        QuilloraActionsBusService::interfaceName + QStringLiteral(".RunHotkeyAction"),
                        QStringLiteral("recording_pause_toggle")});
}

// A press of the recording or pause toggle through a door: the hot keys, the action bus, or the
// tray's menu clicked over the bus as a panel does (`tray`, its item; `stop` picks its entry).
void timingDoorPress(const QString& door, const QString& tray, const QString& what) {
  const bool pause = what == QLatin1String("pause");
  if (door == QLatin1String("hotkey")) {
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), pause ? QStringLiteral("super+shift+p")
                                                                                  : QStringLiteral("super+shift+r")});
  } else if (door == QLatin1String("bus")) {
    if (pause) timingPauseToggle(door);
    else callAppAction(QStringLiteral("ToggleRecording"));
  } else {
    // A busy machine brings the menu's new entries a moment after the state that shows them.
    bool clicked = false;
    for (QDeadlineTimer deadline(5000); !clicked && !deadline.hasExpired();) {
      const QString menu = StatusNotifierMenu::menuPath(tray);
      clicked = pause ? StatusNotifierMenu::clickEntry(tray, menu, QStringLiteral("Pause Recording")) ||
                            StatusNotifierMenu::clickEntry(tray, menu, QStringLiteral("Resume Recording"))
                      : StatusNotifierMenu::clickEntry(tray, menu, what == QLatin1String("stop")
                                                                       ? QStringLiteral("Stop Recording")
                                                                       : QStringLiteral("Start Recording"));
      if (!clicked) QTest::qWait(100);
    }
    if (!clicked) qWarning("the tray's menu has no entry for %s", qPrintable(what));
  }
}

// The id of the shown top-level entry of the tray's menu whose label begins with `label` (as the
// panel shows it, mnemonics aside), -1 when none.
int timingTrayEntry(const QString& tray, const QString& label) {
  const QString menu = StatusNotifierMenu::menuPath(tray);
  StatusNotifierMenu::callItem(tray, menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("AboutToShow"), {0});
  for (const auto& [id, text] : StatusNotifierMenu::menuEntries(tray, menu))
    if (QString(text).remove(QLatin1Char('_')).startsWith(label)) return id;
  return -1;
}

// A click on the entry `id` of the tray's menu, as a panel sends it from a menu it still shows.
bool timingTrayClick(const QString& tray, int id) {
  return StatusNotifierMenu::callItem(tray, StatusNotifierMenu::menuPath(tray), QStringLiteral("com.canonical.dbusmenu"),
                                      QStringLiteral("Event"),
                                      {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), uint(0)})
             .type() == QDBusMessage::ReplyMessage;
}

// One row for each recording engine the tray drives.
void timingEngineRows() {
  QTest::addColumn<QString>("engine");
  QTest::newRow("screen") << "sc";
  QTest::newRow("AppCore") << "appcore";
}

// The application ready for its hot keys and, given the watcher, with its tray item registered
// (`tray`, as a panel finds it). What went wrong is printed with the application's log.
bool timingAppReady(QuilloraAppProcess& app, StatusNotifierWatcher* watcher, QString& tray) {
  if (!app.waitForLine(QStringLiteral("✅ Hotkey verification complete"))) {
    qWarning("the application never verified its hot keys:\n%s", qPrintable(app.log()));
    return false;
  }
  if (!watcher) return true;
  for (QDeadlineTimer deadline(20000); watcher->items().isEmpty() && !deadline.hasExpired();) QTest::qWait(50);
  if (watcher->items().isEmpty()) {
    qWarning("the application registered no tray item:\n%s", qPrintable(app.log()));
    return false;
  }
  tray = watcher->items().first();
  return true;
}

// A fresh home seeded for `engine`, a panel watching for tray items, and the application with
// its tray item registered.
struct TimingTrayApp {
  TestEnvironment::IsolatedHome home;
  StatusNotifierWatcher watcher;
  std::optional<QuilloraAppProcess> app;
  QString tray;
  bool start(const QString& engine) {
    if (!timingSeed(engine, false) || !watcher.waitUntilReady()) return false;
    app.emplace();
    return timingAppReady(*app, &watcher, tray);
  }
};

// The `run`th recording started from the tray's menu, and a moment of it recorded.
bool timingTrayStart(QuilloraAppProcess& app, const QString& tray, int run) {
  timingDoorPress(QStringLiteral("tray"), tray, QStringLiteral("start"));
  if (!timingWaitForCount(app, QStringLiteral("recording started successfully"), run)) {
    qWarning("recording %d never started:\n%s", run, qPrintable(app.log()));
    return false;
  }
  app.pump(1500);
  return true;
}

// The id of the tray's Stop entry once the menu shows it (a busy panel gets it late), -1 if never.
int timingTrayStopEntry(QuilloraAppProcess& app, const QString& tray) {
  int stop = -1;
  for (QDeadlineTimer deadline(5000); stop < 0 && !deadline.hasExpired(); app.pump(100))
    stop = timingTrayEntry(tray, QStringLiteral("Stop Recording"));
  return stop;
}

// What the application says when it takes a press of the recording or pause toggle, or refuses
// one with a reason the user reads. A press that brings none of these was dropped.
const QStringList kPressAnswers = {
    QStringLiteral("🎬 Starting "), QStringLiteral("the new one starts once it is saved"),
    QStringLiteral("The start that waited for the last save is dropped"), QStringLiteral("🎬 Stopping "),
    QStringLiteral("recording stopped before it began"),
    QStringLiteral("the start is withdrawn"), QStringLiteral("Pause held"), QStringLiteral("Held pause withdrawn"),
    QStringLiteral("Screen recording paused"), QStringLiteral("Screen recording resumed"),
    QStringLiteral("New recording not started"), QStringLiteral("refused — the recording is being saved"),
    QStringLiteral("refused — the recording was stopped before it began"),
    QStringLiteral("Pause/Resume ignored — no active screen recording"),
    QStringLiteral("📢 Notification sent: Recording Already"),
};

// The first `count` answers to presses logged after line `from`, in order: fewer when the rest did
// not come within `timeoutMs`.
QStringList timingAnswersAfter(QuilloraAppProcess& app, qsizetype from, int count, int timeoutMs) {
  QElapsedTimer waiting;
  waiting.start();
  for (;;) {
    QStringList answers;
    const QStringList lines = app.log().split(QLatin1Char('\n'));
    for (qsizetype i = from; i < lines.size() && answers.size() < count; ++i)
      if (std::any_of(kPressAnswers.begin(), kPressAnswers.end(), [&](const QString& a) { return lines.at(i).contains(a); }))
        answers << lines.at(i).trimmed();
    if (answers.size() >= count || waiting.elapsed() >= timeoutMs) return answers;
    app.pump(50);
  }
}

// The first answer to a press logged after line `from`, empty when none came within `timeoutMs`.
QString timingAnswerAfter(QuilloraAppProcess& app, qsizetype from, int timeoutMs) {
  QElapsedTimer waiting;
  waiting.start();
  for (;;) {
    const QStringList lines = app.log().split(QLatin1Char('\n'));
    for (qsizetype i = from; i < lines.size(); ++i)
      for (const QString& answer : kPressAnswers)
        if (lines.at(i).contains(answer)) return lines.at(i).trimmed();
    if (waiting.elapsed() >= timeoutMs) return {};
    app.pump(50);
  }
}

// The log's lines that say a recording or pause press was let go without a word to the user.
// A refusal the user is told of is not one of them: as many notices as refusals came (a notice
// is delivered a moment later, after other lines).
QStringList timingSilentDrops(const QuilloraAppProcess& app) {
  QStringList dropped, refused;
  for (const QString& line : app.log().split(QLatin1Char('\n'))) {
    const bool aboutRecording = line.contains(QLatin1String("Pause")) || line.contains(QLatin1String("Resume")) ||
                                line.contains(QLatin1String("ecording"));
    if (!aboutRecording) continue;
    if (line.contains(QStringLiteral("Pause/Resume ignored — no active screen recording")) ||
        line.contains(QStringLiteral("refused — the recording is being saved")) ||
        line.contains(QStringLiteral("refused — the recording was stopped before it began")))
      refused << line.trimmed();
    else if (line.contains(QLatin1String("ignored")))
      dropped << line.trimmed();
  }
  const int told = app.count(QStringLiteral("📢 Notification sent: Recording Not Paused")) +
                   app.count(QStringLiteral("📢 Notification sent: Recording Not Resumed"));
  if (told < refused.size())
    dropped << QStringLiteral("%1 refusals, %2 told:").arg(refused.size()).arg(told) << refused;
  return dropped;
}

// How long, by the application's own account, its recordings ran unpaused: each from its start
// to its stop, less the spells between a pause and the next resume (or the stop). A movie longer
// than this holds what a pause was pressed to leave out.
double timingUnpausedSeconds(const QuilloraAppProcess& app) {
  struct Mark {
    qint64 at;
    int kind;  // 0 start, 1 pause, 2 resume, 3 stop
  };
  QList<Mark> marks;
  const QStringList fragments = {QStringLiteral("recording started successfully"), QStringLiteral("Screen recording paused"),
                                 QStringLiteral("Screen recording resumed"), QStringLiteral("🎬 Stopping ")};
  for (int kind = 0; kind < fragments.size(); ++kind)
    for (qint64 at : app.seenAt(fragments.at(kind))) marks.append({at, kind});
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.at < b.at; });
  double total = 0;
  bool running = false, paused = false;
  qint64 since = 0;
  for (const Mark& m : marks) {
    const bool counting = running && !paused;
    if (counting) total += (m.at - since) / 1000.0;
    since = m.at;
    if (m.kind == 0) running = true, paused = paused && running;
    else if (m.kind == 1) paused = true;
    else if (m.kind == 2) paused = false;
    else running = false, paused = false;
  }
  return total;
}

double timingSeconds(const QString& path) {
  return MediaTools::ffprobe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

// How long the first stream of `type` ("audio", "video") lasts.
double timingStreamSeconds(const QString& path, const QString& type) {
  for (const QJsonValue& stream : MediaTools::ffprobe(path).value(QStringLiteral("streams")).toArray())
    if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
      return stream.toObject().value(QStringLiteral("duration")).toString().toDouble();
  return 0;
}

// Where ffmpeg's silencedetect (-40 dB, 20 ms) finds silence in the first audio track: the start
// of each silence, with its end ("end" for one that lasts to the end of the file).
QStringList timingSilences(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
                                          QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
                                          QStringLiteral("silencedetect=n=-40dB:d=0.02"), QStringLiteral("-f"),
                                          QStringLiteral("null"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return {QStringLiteral("ffmpeg did not finish")};
  const QString out = QString::fromUtf8(ffmpeg.readAll());
  if (ffmpeg.exitCode() != 0) return {QStringLiteral("ffmpeg failed: ") + out.right(400)};
  QStringList silences;
  static const QRegularExpression line(QStringLiteral("silence_(start|end): ([0-9.]+)"));
  for (auto it = line.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(1) == QLatin1String("start")) silences << m.captured(2);
    else if (!silences.isEmpty()) silences.last() += QStringLiteral("-") + m.captured(2);
  }
  for (QString& s : silences)
    if (!s.contains(QLatin1Char('-'))) s += QStringLiteral("-end");
  return silences;
}

// The silences that reach past `from` seconds, leaving out one that only begins in the last
// 50 ms of the sound of `path` (the AAC encoder pads the end of a track with a frame of silence)
// and, with `fromTheStart`, one that begins the track.
QStringList timingSilencesAfter(const QStringList& silences, double from, const QString& path, bool fromTheStart = false) {
  const double tail = timingStreamSeconds(path, QStringLiteral("audio")) - 0.05;
  QStringList late;
  for (const QString& s : silences) {
    const QString end = s.section(QLatin1Char('-'), 1, 1);
    if (s.section(QLatin1Char('-'), 0, 0).toDouble() >= tail) continue;
    if (fromTheStart && s.section(QLatin1Char('-'), 0, 0).toDouble() <= 0.001) continue;
    if (end == QLatin1String("end") || end.toDouble() > from) late << s;
  }
  return late;
}

// A microphone that reports no latency and hands over its first sound late: a remap of a null
// sink's monitor, with a continuous tone playing into the sink. The session's default source
// while it lives.
class ZeroLatencyMicrophone {
 public:
  ZeroLatencyMicrophone() {
    MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=quillora_tone_sink")},
                      &m_sinkModule);
    MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                       QStringLiteral("master=quillora_tone_sink.monitor"), QStringLiteral("source_name=quillora_zero_latency")},
                      &m_remapModule);
    MediaTools::pactl({QStringLiteral("set-default-source"), QStringLiteral("quillora_zero_latency")});
    m_tone.setStandardInputFile(QProcess::nullDevice());
    m_tone.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-re"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-f"), QStringLiteral("pulse"),
                  // A second queued in the server: a loaded machine that holds the player up does
                  // not make the tone itself fall silent.
                  QStringLiteral("-buffer_duration"), QStringLiteral("1000"), QStringLiteral("-device"),
                  QStringLiteral("quillora_tone_sink"), QStringLiteral("tone")});
    m_tone.waitForStarted();
  }
  ~ZeroLatencyMicrophone() {
    m_tone.kill();
    m_tone.waitForFinished(3000);
    MediaTools::pactl({QStringLiteral("set-default-source"), QStringLiteral("quillora_sine")});
    if (!m_remapModule.isEmpty()) MediaTools::pactl({QStringLiteral("unload-module"), m_remapModule});
    if (!m_sinkModule.isEmpty()) MediaTools::pactl({QStringLiteral("unload-module"), m_sinkModule});
  }
  // The modules are loaded and the tone plays into the sink.
  bool isReady() const {
    QString inputs;
    MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &inputs);
    return !m_sinkModule.isEmpty() && !m_remapModule.isEmpty() && m_tone.state() == QProcess::Running &&
           !inputs.trimmed().isEmpty();
  }

 private:
  QString m_sinkModule;
  QString m_remapModule;
  QProcess m_tone;
};

// A microphone the test speaks into: a remap of a null sink's monitor, the session's default
// source while it lives, with a steady 300 Hz tone and the marks played into it.
class TonedMicrophone {
 public:
  TonedMicrophone() {
    MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=quillora_toned_sink")},
                      &m_sinkModule);
    MediaTools::pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                       QStringLiteral("master=quillora_toned_sink.monitor"), QStringLiteral("source_name=quillora_toned")},
                      &m_remapModule);
    MediaTools::pactl({QStringLiteral("set-default-source"), QStringLiteral("quillora_toned")});
    // A second queued in the server: a loaded machine that holds the player up does not make
    // the tone itself fall silent.
    start(m_steady, QStringLiteral("sine=frequency=300:sample_rate=48000"), {QStringLiteral("-buffer_duration"), QStringLiteral("1000")});
  }
  ~TonedMicrophone() {
    m_steady.kill();
    m_steady.waitForFinished(3000);
    finishMark();
    MediaTools::pactl({QStringLiteral("set-default-source"), QStringLiteral("quillora_sine")});
    if (!m_remapModule.isEmpty()) MediaTools::pactl({QStringLiteral("unload-module"), m_remapModule});
    if (!m_sinkModule.isEmpty()) MediaTools::pactl({QStringLiteral("unload-module"), m_sinkModule});
  }
  bool isReady() const { return !m_sinkModule.isEmpty() && !m_remapModule.isEmpty() && m_steady.state() == QProcess::Running; }
  // A tone of `hz` for `seconds` over the steady one, from now.
  void mark(int hz, double seconds) {
    finishMark();
    start(m_mark, QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=48000").arg(hz).arg(seconds), {});
  }
  void finishMark() {
    if (m_mark.state() == QProcess::NotRunning) return;
    if (!m_mark.waitForFinished(15000)) m_mark.kill(), m_mark.waitForFinished(3000);
  }

 private:
  static void start(QProcess& player, const QString& source, const QStringList& output) {
    player.setStandardInputFile(QProcess::nullDevice());
    player.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-re"), QStringLiteral("-f"),
                                                       QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                                       QStringLiteral("-f"), QStringLiteral("pulse")} +
                                               output +
                                               QStringList{QStringLiteral("-device"), QStringLiteral("quillora_toned_sink"),
                                                           QStringLiteral("tone")});
    player.waitForStarted();
  }
  QString m_sinkModule;
  QString m_remapModule;
  QProcess m_steady;
  QProcess m_mark;
};

// The loudest audio track `track` of `path` is around `hz` (two narrow band-passes), in dB;
// -200 when ffmpeg says nothing (no such track).
double timingTrackBandPeakDb(const QString& path, int hz, int track) {
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  const QString band = QStringLiteral("bandpass=f=%1:width_type=q:w=20").arg(hz);
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
                                          QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(track), QStringLiteral("-af"),
                                          band + QLatin1Char(',') + band + QStringLiteral(",volumedetect"),
                                          QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return -200;
  static const QRegularExpression peak(QStringLiteral("max_volume: (-?[0-9.]+|-inf) dB"));
  const QRegularExpressionMatch m = peak.match(QString::fromUtf8(ffmpeg.readAll()));
  return m.hasMatch() && m.captured(1) != QLatin1String("-inf") ? m.captured(1).toDouble() : -200;
}

// The same over the first two audio tracks (an AppCore movie keeps the screen's sound and the
// microphone apart), the loudest.
double timingBandPeakDb(const QString& path, int hz) {
  return std::max(timingTrackBandPeakDb(path, hz, 0), timingTrackBandPeakDb(path, hz, 1));
}

// The frames of `path` in which the point `at` of the 1920x1080 picture is the test's red.
int timingRedFrames(const QString& path, QPoint at) {
  constexpr int kW = 96, kH = 54;  // each pixel a 20x20 block of the picture
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                          QStringLiteral("-i"), path, QStringLiteral("-vf"),
                                          QStringLiteral("scale=%1:%2:flags=area").arg(kW).arg(kH), QStringLiteral("-f"),
                                          QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                          QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return -1;
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  const int frameBytes = kW * kH * 3;
  const int offset = ((at.y() / 20) * kW + at.x() / 20) * 3;
  int red = 0;
  for (int f = 0; (f + 1) * frameBytes <= raw.size(); ++f) {
    const auto* px = reinterpret_cast<const uchar*>(raw.constData() + f * frameBytes + offset);
    if (px[0] > 150 && px[1] < 90 && px[2] < 90) ++red;
  }
  return red;
}

}  // namespace

class RecordingTimingSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // Six screen recordings of 3.5 s with that microphone: none has silence after the sound began
  // (the time before a first sound that the source hands over late is silence at the start), and the sound lasts as long as the picture (the source hands its sound over late,
  // so the stop waits for the sound of its moment). ffmpeg, recording the same source alone, hears the tone throughout as well (which
  // shows the source itself does not fall silent).
  void theMicrophoneIsHeardWithoutAGap() {
    TestEnvironment::IsolatedHome home;
    ZeroLatencyMicrophone microphone;
    QTRY_VERIFY_WITH_TIMEOUT(microphone.isReady(), 10000);
    QVERIFY(timingSeed(QStringLiteral("sc"), true));
    const QString alone = QDir::home().filePath(QStringLiteral("ffmpeg-alone.m4a"));
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("pulse"), QStringLiteral("-i"),
                                            QStringLiteral("quillora_zero_latency"), QStringLiteral("-t"),
                                            QStringLiteral("3.5"), alone});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    const QStringList ffmpegSilences = timingSilences(alone);
    qInfo("ffmpeg alone on the same source: %.2f s, silences %s", timingSeconds(alone),
          qPrintable(ffmpegSilences.join(QLatin1Char(' '))));
    // (Its own start may still meet the tone's first moments.)
    QVERIFY2(timingSilencesAfter(ffmpegSilences, 0.5, alone).isEmpty(), qPrintable(ffmpegSilences.join(QLatin1Char(' '))));

    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QStringList failures;
    for (int run = 1; run <= 6; ++run) {
      timingHotKey();
      QVERIFY2(timingWaitForCount(app, QStringLiteral("✅ MobilityCore recording started successfully"), run),
               qPrintable(app.log()));
      app.pump(3500);
      timingHotKey();
      QVERIFY2(timingWaitForCount(app, kSaved, run), qPrintable(app.log()));
      const QString movie = timingMovies().value(0);
      const QStringList silences = timingSilences(movie);
      const double picture = timingStreamSeconds(movie, QStringLiteral("video"));
      const double sound = timingStreamSeconds(movie, QStringLiteral("audio"));
      qInfo("recording %d: %.2f s (picture %.3f s, sound %.3f s), silences %s", run, timingSeconds(movie), picture, sound,
            qPrintable(silences.join(QLatin1Char(' '))));
      if (!timingSilencesAfter(silences, 0.15, movie, true).isEmpty() || sound < picture - 0.05)
        failures << QStringLiteral("%1: sound %2 s of %3 s, silences %4")
                        .arg(QFileInfo(movie).fileName(), QString::number(sound, 'f', 3), QString::number(picture, 'f', 3),
                             silences.join(QLatin1Char(' ')));
      timingWaitForCount(app, QStringLiteral("State changed to idle"), run, 10000);
      app.pump(500);
    }
    QCOMPARE(timingMovies().size(), 6);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
  }

  // Five AppCore recordings, 3.5 s from hot key to hot key: each movie lasts as long as its engine
  // ran, from its start to the stop (to 0.25 s), so the picture starts with the engine instead of
  // waiting for the screen's sound. The times are the application's own, as its lines came: a
  // busy machine that takes the hot key late makes a shorter recording, not a shorter movie.
  void anAppCoreRecordingLastsFromHotKeyToHotKey() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(QStringLiteral("appcore"), false));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QStringList lengths;
    bool allLongEnough = true;
    for (int run = 1; run <= 5; ++run) {
      timingHotKey();
      app.pump(3500);
      timingHotKey();
      QVERIFY2(timingWaitForCount(app, kSaved, run), qPrintable(app.log()));
      const double seconds = timingSeconds(timingMovies().value(0));
      const QList<qint64> started = app.seenAt(QStringLiteral("✅ MobilityCore Router: AppCore engine started"));
      const QList<qint64> stopping = app.seenAt(QStringLiteral("🎬 Stopping AppCore recording..."));
      QVERIFY2(started.size() == run && stopping.size() == run, qPrintable(app.log()));
      const double ran = (stopping.last() - started.last()) / 1000.0;
      lengths << QStringLiteral("%1 of %2").arg(QString::number(seconds, 'f', 2), QString::number(ran, 'f', 2));
      allLongEnough = allLongEnough && seconds >= ran - 0.25 && ran >= 1.0;
      timingWaitForCount(app, QStringLiteral("State changed to idle"), run, 10000);
      app.pump(500);
    }
    qInfo("AppCore recordings of 3.5 s from hot key to hot key last (of the engine's run) %s s",
          qPrintable(lengths.join(QStringLiteral(", "))));
    QVERIFY2(allLongEnough, qPrintable(lengths.join(QStringLiteral(", "))));
  }

  // A pause pressed while the recording still starts: the movie leaves out everything up to the
  // resume, and a second press before the start withdraws the pause. Each door is its own row,
  // as each decides by itself whether a press pauses or resumes.
  void aPausePressedWhileTheRecordingStartsHolds_data() {
    QTest::addColumn<QString>("door");
    QTest::addColumn<bool>("withdrawn");
    QTest::addColumn<QString>("engine");
    QTest::newRow("hot key, resumed 3 s later") << "hotkey" << false << "sc";
    QTest::newRow("bus, resumed 3 s later") << "bus" << false << "sc";
    QTest::newRow("hot key, pressed twice during the start") << "hotkey" << true << "sc";
    QTest::newRow("AppCore, hot key, resumed 3 s later") << "hotkey" << false << "appcore";
  }
  void aPausePressedWhileTheRecordingStartsHolds() {
    QFETCH(QString, door);
    QFETCH(bool, withdrawn);
    QFETCH(QString, engine);
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(engine, true));
    QuilloraAppProcess app;
    QElapsedTimer sinceLaunch;  // on the clock of app.seenAt, to its read's 50 ms
    sinceLaunch.start();
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    timingHotKey();
    app.pump(60);
    timingPauseToggle(door);
    qint64 stoppedAt = 0;
    if (withdrawn) {
      app.pump(20);
      timingPauseToggle(door);
      app.pump(2500);
      stoppedAt = sinceLaunch.elapsed();
    } else {
      // The stretch the user hides, then 1.5 s they mean to record.
      app.pump(3000);
      timingPauseToggle(door);
      app.pump(1500);
    }
    timingHotKey();
    QVERIFY2(timingWaitForCount(app, kSaved, 1), qPrintable(app.log()));
    const double seconds = timingSeconds(timingMovies().value(0));
    const int pauses = app.count(QStringLiteral("RecordingManager: Screen recording paused"));
    const int resumes = app.count(QStringLiteral("RecordingManager: Screen recording resumed"));
    qInfo("%s: the movie lasts %.2f s; %d pause(s), %d resume(s)", qPrintable(door), seconds, pauses, resumes);
    QStringList pauseLines;
    for (const QString& line : app.log().split(QLatin1Char('\n')))
      if (line.contains(QLatin1String("Pause")) || line.contains(QLatin1String("pause")) ||
          line.contains(QLatin1String("started successfully")) || line.contains(QLatin1String("State changed")))
        pauseLines << line;
    const QString why = QString::number(seconds) + QStringLiteral(" s\n") + pauseLines.join(QLatin1Char('\n'));
    if (withdrawn) {
      // Nothing of it is paused: it lasts from the start's answer (which a loaded machine brings
      // late) to the stop.
      const QList<qint64> started = app.seenAt(QStringLiteral("recording started successfully"));
      QVERIFY2(!started.isEmpty(), qPrintable(app.log()));
      const double recorded = double(stoppedAt - started.first()) / 1000.0;
      QVERIFY2(seconds >= recorded - 0.3,
               qPrintable(QStringLiteral("%1 s recorded from the start's answer to the stop; ").arg(recorded) + why));
    }
    else {
      // A loaded machine may take the press only once the engine records: what it recorded until
      // then is in the movie, but nothing after the pause was taken.
      const QList<qint64> recording = app.seenAt(QStringLiteral("State changed to recording"));
      const QList<qint64> paused = app.seenAt(QStringLiteral("RecordingManager: Screen recording paused"));
      QVERIFY2(!recording.isEmpty() && !paused.isEmpty(), qPrintable(app.log()));
      const double late = std::max<qint64>(0, paused.first() - recording.first()) / 1000.0;
      QVERIFY2(seconds >= 1.0 && seconds <= 2.4 + late,
               qPrintable(QStringLiteral("the pause taken %1 s after the engine began recording; ").arg(late) + why));
    }
    // Nothing is left paused at the stop, and no press was dropped.
    QCOMPARE(pauses, resumes);
    QCOMPARE(app.count(QStringLiteral("Pause ignored")), 0);
    QCOMPARE(app.count(QStringLiteral("Pause/Resume ignored")), 0);
  }

  // Pause pressed at once after Stop, while the movie is being saved: the press is refused in a
  // notice the user reads (never lost with a log line only), the movie ends where Stop was
  // pressed, and the next press of the pause toggle, with nothing recording, pauses nothing.
  void aPausePressedWhileTheStopIsUnderWayIsRefusedWithAReason_data() {
    QTest::addColumn<QString>("door");
    QTest::newRow("bus") << "bus";
    QTest::newRow("hot key") << "hotkey";
    QTest::newRow("tray") << "tray";
  }
  void aPausePressedWhileTheStopIsUnderWayIsRefusedWithAReason() {
    QFETCH(QString, door);
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(QStringLiteral("sc"), false));
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    QuilloraAppProcess app;
    QString tray;
    QVERIFY(timingAppReady(app, door == QLatin1String("tray") ? &watcher : nullptr, tray));
    constexpr int kRuns = 3;
    QStringList lengths;
    bool ended = true;
    for (int run = 1; run <= kRuns; ++run) {
      timingDoorPress(door, tray, QStringLiteral("start"));
      QVERIFY2(timingWaitForCount(app, QStringLiteral("recording started successfully"), run), qPrintable(app.log()));
      app.pump(2000);
      // The tray's menu is read before Stop so that its Pause entry is clicked as one would
      // click it a moment after Stop, from the menu still open.
      if (door == QLatin1String("tray")) {
        const QString menu = StatusNotifierMenu::menuPath(tray);
        timingDoorPress(door, tray, QStringLiteral("stop"));
        if (!StatusNotifierMenu::clickEntry(tray, menu, QStringLiteral("Pause Recording")))
          qInfo("run %d: the tray's menu had no Pause once Stop was pressed", run);
      } else {
        timingDoorPress(door, tray, QStringLiteral("stop"));
        timingDoorPress(door, tray, QStringLiteral("pause"));
      }
      QVERIFY2(timingWaitForCount(app, kSaved, run), qPrintable(app.log()));
      const double seconds = timingSeconds(timingMovies().value(0));
      lengths << QString::number(seconds, 'f', 2);
      ended = ended && seconds >= 1.5 && seconds <= 3.2;
      timingWaitForCount(app, QStringLiteral("State changed to idle"), run, 10000);
      app.pump(500);
    }
    QStringList lost;
    for (const QString& line : app.log().split(QLatin1Char('\n')))
      if (line.contains(QLatin1String("ignored")) && (line.contains(QLatin1String("Pause")) || line.contains(QLatin1String("Resume"))))
        lost << line;
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
    // Every pause the stop came before was told; the tray may offer none once Stop was pressed.
    const int refused = app.count(QStringLiteral("📢 Notification sent: Recording Not Paused"));
    const int paused = app.count(QStringLiteral("Screen recording paused"));
    qInfo("%s: movies of %s s; %d refusals told, %d pauses taken", qPrintable(door),
          qPrintable(lengths.join(QStringLiteral(", "))), refused, paused);
    if (door != QLatin1String("tray")) QVERIFY2(refused + paused == kRuns, qPrintable(app.log()));
    QVERIFY2(ended, qPrintable(lengths.join(QStringLiteral(", "))));
  }



  // Stop pressed in the tray, then pressed again at once from the menu still open: from the first
  // press on the tray offers Start (as the recording key, which then starts the next recording
  // once the save is done), never a Stop that only writes a log line; the second press is told.
  void aStopUnderWayIsShownInTheTrayAndASecondStopIsTold_data() { timingEngineRows(); }
  void aStopUnderWayIsShownInTheTrayAndASecondStopIsTold() {
    QFETCH(QString, engine);
    TimingTrayApp rig;
    QVERIFY(rig.start(engine));
    QuilloraAppProcess& app = *rig.app;
    const QString& tray = rig.tray;
    constexpr int kRuns = 2;
    QStringList offered;
    for (int run = 1; run <= kRuns; ++run) {
      QVERIFY(timingTrayStart(app, tray, run));
      const int stop = timingTrayStopEntry(app, tray);
      QVERIFY2(stop >= 0, "(the tray offers no Stop while recording)");
      QVERIFY(timingTrayClick(tray, stop));
      QVERIFY(timingTrayClick(tray, stop));
      // Until the save, whenever the panel opens the menu.
      QElapsedTimer since;
      since.start();
      while (app.count(kSaved) < run && since.elapsed() < 30000) {
        if (timingTrayEntry(tray, QStringLiteral("Stop Recording")) >= 0 && app.count(kSaved) < run)
          offered << QStringLiteral("run %1: Stop offered %2 ms after Stop").arg(run).arg(since.elapsed());
        app.pump(20);
      }
      QVERIFY2(app.count(kSaved) >= run, qPrintable(app.log()));
      QVERIFY2(timingTrayEntry(tray, QStringLiteral("Start Recording")) >= 0, "(no Start once the recording was saved)");
      timingWaitForCount(app, QStringLiteral("State changed to idle"), run, 10000);
      app.pump(500);
    }
    const int logged = app.count(QStringLiteral("recording is already stopping"));
    const int told = app.count(QStringLiteral("📢 Notification sent: Recording Already Stopping"));
    qInfo("%s: %d second stops logged, %d told; %s", qPrintable(engine), logged, told,
          qPrintable(offered.isEmpty() ? QStringLiteral("Stop never offered during the stop") : offered.first()));
    QVERIFY2(offered.isEmpty(), qPrintable(offered.join(QLatin1Char('\n'))));
    QVERIFY2(told == logged, qPrintable(QStringLiteral("%1 second stops only logged").arg(logged - told)));
    if (told != kRuns)
      for (const QString& line : app.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("ecording")) || line.contains(QLatin1String("Stop"))) qInfo("%s", qPrintable(line));
    QVERIFY2(told == kRuns, qPrintable(QStringLiteral("%1 of %2 second stops answered").arg(told).arg(kRuns)));
    QCOMPARE(app.count(kSaved), kRuns);
    QCOMPARE(qlonglong(timingMovies().size()), qlonglong(kRuns));
  }

  // Pause pressed from a menu the panel still shows after Stop took it away: the press reaches the
  // recording, which says why it changes nothing, rather than being lost without a word.
  void aPauseFromAMenuStillShowingItDuringTheStopIsTold_data() { timingEngineRows(); }
  void aPauseFromAMenuStillShowingItDuringTheStopIsTold() {
    QFETCH(QString, engine);
    TimingTrayApp rig;
    QVERIFY(rig.start(engine));
    QuilloraAppProcess& app = *rig.app;
    const QString& tray = rig.tray;
    QVERIFY(timingTrayStart(app, tray, 1));
    int stop = -1, pause = -1;
    for (QDeadlineTimer deadline(5000); (stop < 0 || pause < 0) && !deadline.hasExpired(); app.pump(100)) {
      stop = timingTrayEntry(tray, QStringLiteral("Stop Recording"));
      pause = timingTrayEntry(tray, QStringLiteral("Pause Recording"));
    }
    QVERIFY2(stop >= 0 && pause >= 0, "(the tray offers no Stop or Pause while recording)");
    QVERIFY(timingTrayClick(tray, stop));
    // The click comes the moment the tray has taken Pause away, from what the panel showed before
    // (its menu read as a panel does, without opening it afresh).
    const auto pauseShown = [&] {
      const auto entries = StatusNotifierMenu::menuEntries(tray, StatusNotifierMenu::menuPath(tray));
      return std::any_of(entries.begin(), entries.end(), [&](const QPair<int, QString>& e) { return e.first == pause; });
    };
    for (QDeadlineTimer deadline(5000); pauseShown() && !deadline.hasExpired();) QTest::qWait(2);
    QVERIFY(timingTrayClick(tray, pause));
    const bool told = timingWaitForCount(app, QStringLiteral("📢 Notification sent: Recording Not Paused"), 1, 8000);
    if (!told)
      for (const QString& line : app.log().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("ecording")) || line.contains(QLatin1String("ause"))) qInfo("%s", qPrintable(line));
    QVERIFY2(told, "a Pause pressed during the stop was dropped without a word");
    QVERIFY2(timingWaitForCount(app, kSaved, 1), qPrintable(app.log()));
    QCOMPARE(qlonglong(timingMovies().size()), 1LL);
  }

  // Stop clicked from a menu the panel still shows after the recording was saved: nothing is left
  // to stop, and the user is told so rather than left to wonder whether the press was taken.
  void aStopFromAMenuStillShowingItAfterTheSaveIsTold() {
    TimingTrayApp rig;
    QVERIFY(rig.start(QStringLiteral("sc")));
    QuilloraAppProcess& app = *rig.app;
    const QString& tray = rig.tray;
    QVERIFY(timingTrayStart(app, tray, 1));
    const int stop = timingTrayStopEntry(app, tray);
    QVERIFY2(stop >= 0, "(the tray offers no Stop while recording)");
    QVERIFY(timingTrayClick(tray, stop));
    QVERIFY2(timingWaitForCount(app, kSaved, 1), qPrintable(app.log()));
    QVERIFY2(timingWaitForCount(app, QStringLiteral("State changed to idle"), 1, 10000), qPrintable(app.log()));
    app.pump(300);
    QVERIFY(timingTrayClick(tray, stop));
    QVERIFY2(timingWaitForCount(app, QStringLiteral("📢 Notification sent: Nothing to Stop"), 1, 8000),
             "a Stop pressed after the save was dropped without a word");
    app.pump(1000);
    QCOMPARE(app.count(QStringLiteral("🎬 Stopping ")), 1);
    QCOMPARE(app.count(QStringLiteral("🎬 Starting ")), 1);
    QCOMPARE(qlonglong(timingMovies().size()), 1LL);
  }

  // A walk of presses of the recording and pause toggles through the bus, the hot keys and the
  // tray's menu at random moments, so that they fall in every phase: a start under way, one
  // parked behind the last save, recording, paused, a stop under way. Every press is answered
  // (taken, or refused in a notice), none is dropped with a log line only, and the movies hold no
  // more than the time the recordings ran unpaused. Seed 7 by default; QUILLORA_RECORDING_WALK_SEED
  // (a number, or "random") and QUILLORA_RECORDING_WALK_STEPS replay, vary or lengthen it.
  void aWalkOfPressesInEveryPhaseHasEachTakenOrRefused_data() { timingEngineRows(); }
  void aWalkOfPressesInEveryPhaseHasEachTakenOrRefused() {
    QFETCH(QString, engine);
    bool ok = false;
    const QByteArray asked = qgetenv("QUILLORA_RECORDING_WALK_SEED");
    const quint32 number = asked.toUInt(&ok);
    const quint32 seed = asked == "random" ? QRandomGenerator::global()->generate() : ok ? number : 7u;
    const int steps = qEnvironmentVariableIntValue("QUILLORA_RECORDING_WALK_STEPS") > 0
                          ? qEnvironmentVariableIntValue("QUILLORA_RECORDING_WALK_STEPS")
                          : 16;
    qInfo("recording walk: seed %u, %d steps (QUILLORA_RECORDING_WALK_SEED=%u replays it)", seed, steps, seed);
    QRandomGenerator draw(seed);
    TimingTrayApp rig;
    QVERIFY(rig.start(engine));
    QuilloraAppProcess& app = *rig.app;
    const QString& tray = rig.tray;
    const QStringList doors = {QStringLiteral("bus"), QStringLiteral("hotkey"), QStringLiteral("tray")};
    // Moments between presses, short ones to land inside a start or a stop.
    const QList<int> gaps = {0, 100, 400, 1200, 2500};
    QStringList unanswered, walk;
    int presses = 0;
    for (int step = 1; step <= steps; ++step) {
      const QString door = doors.at(int(draw.bounded(doors.size())));
      const bool pause = draw.bounded(5) < 2;
      const int gap = gaps.at(int(draw.bounded(gaps.size())));
      const qsizetype from = app.log().split(QLatin1Char('\n')).size() - 1;
      QString label = pause ? QStringLiteral("pause") : QStringLiteral("toggle");
      if (door == QLatin1String("tray")) {
        // The tray offers what the state allows; a press of an entry it does not show is none.
        const QStringList entries = pause ? QStringList{QStringLiteral("Pause Recording"), QStringLiteral("Resume Recording")}
                                          : QStringList{QStringLiteral("Stop Recording"), QStringLiteral("Start Recording")};
        QString clicked;
        int clickedId = -1;
        for (const QString& entry : entries) {
          if (!clicked.isEmpty()) continue;
          const int id = timingTrayEntry(tray, entry);
          if (id >= 0 && timingTrayClick(tray, id)) {
            clicked = entry;
            clickedId = id;
          }
        }
        if (clicked.isEmpty()) {
          walk << QStringLiteral("%1 tray %2: not offered").arg(step).arg(label);
          app.pump(gap);
          continue;
        }
        label = clicked;
        // Now and then Stop is pressed twice from the menu still open: the second press falls in
        // the stop under way.
        if (clicked == QLatin1String("Stop Recording") && draw.bounded(2) == 0) {
          timingTrayClick(tray, clickedId);
          ++presses;
          const QStringList answers = timingAnswersAfter(app, from, 2, 8000);
          const QString first = answers.value(0);
          const QString answer = answers.value(1);
          walk << QStringLiteral("%1 tray Stop (+0 ms): %2").arg(step).arg(first.isEmpty() ? QStringLiteral("NO ANSWER") : first);
          if (first.isEmpty()) unanswered << walk.last();
          walk << QStringLiteral("%1 tray Stop again, from the open menu: %2")
                      .arg(step)
                      .arg(answer.isEmpty() ? QStringLiteral("NO ANSWER") : answer);
          if (answer.isEmpty()) unanswered << walk.last();
          ++presses;
          app.pump(gap);
          continue;
        }
      } else {
        timingDoorPress(door, tray, pause ? QStringLiteral("pause") : QStringLiteral("start"));
      }
      ++presses;
      const QString answer = timingAnswerAfter(app, from, 8000);
      walk << QStringLiteral("%1 %2 %3 (+%4 ms): %5").arg(step).arg(door, label).arg(gap).arg(answer.isEmpty() ? QStringLiteral("NO ANSWER") : answer);
      if (answer.isEmpty()) unanswered << walk.last();
      app.pump(gap);
    }
    // The walk ends with the recording stopped, through the tray, and every save done.
    for (QDeadlineTimer deadline(60000); !deadline.hasExpired();) {
      app.pump(1500);
      const QString menu = StatusNotifierMenu::menuPath(tray);
      if (StatusNotifierMenu::clickEntry(tray, menu, QStringLiteral("Stop Recording"))) continue;
      const auto entries = StatusNotifierMenu::menuEntries(tray, menu);
      const bool startOffered = std::any_of(entries.begin(), entries.end(), [](const QPair<int, QString>& e) {
        return e.second == QLatin1String("Start Recording");
      });
      if (startOffered && app.count(QStringLiteral("🎬 Stopping ")) <= app.count(kSaved) + app.count(QStringLiteral("Recording Not Saved")) +
                                                                           app.count(QStringLiteral("Nothing Recorded")) +
                                                                           app.count(QStringLiteral("Recording Too Short")))
        break;
    }
    app.pump(3000);  // the last notices delivered
    const QStringList movies = timingMovies();
    double recorded = 0;
    QStringList lengths;
    for (const QString& movie : movies) {
      recorded += timingSeconds(movie);
      lengths << QString::number(timingSeconds(movie), 'f', 2);
    }
    const double unpaused = timingUnpausedSeconds(app);
    qInfo("%d presses; %lld movies of %s s, %.2f s in all against %.2f s recorded unpaused by the log; %d saved, %d not saved",
          presses, qlonglong(movies.size()), qPrintable(lengths.join(QStringLiteral(", "))), recorded, unpaused,
          app.count(kSaved), app.count(QStringLiteral("Recording Not Saved")));
    for (const QString& line : walk) qInfo("%s", qPrintable(line));
    const QString story = QStringLiteral("seed %1, the walk above").arg(seed);
    const QStringList dropped = timingSilentDrops(app);
    QVERIFY2(dropped.isEmpty(), qPrintable(dropped.join(QLatin1Char('\n')) + QStringLiteral("\n") + story));
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char('\n'))));
    if (app.count(QStringLiteral("Recording Not Saved")) != 0) qInfo("%s", qPrintable(app.log()));
    QVERIFY2(app.count(QStringLiteral("Recording Not Saved")) == 0, qPrintable(story));
    QCOMPARE(qlonglong(movies.size()), qlonglong(app.count(kSaved)));
    // A start's first picture comes after its "started" line, and a stop's last one before its
    // save: each movie may run a little past what the log saw, never by a pause's worth.
    QVERIFY2(recorded <= unpaused + 0.5 * std::max<qsizetype>(1, movies.size()), qPrintable(story));
  }

  // The tray's menu open on an XEmbed tray (trayer) while a screen recording runs: the menu holds
  // the keyboard, and the recording's hot keys act all the same, closing it. The pause holds from
  // the press: a red window shown 50 ms after it is in no frame of the movie (which lasts the
  // time recorded unpaused); the recording key then stops and saves.
  void theRecordingKeysActWhileTheTrayMenuIsOpen() {
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(QStringLiteral("sc"), false));
    SolidColourWindow secret(QColor(220, 30, 30));
    secret.setGeometry(300, 200, 600, 400);
    const QPoint inSecret(600, 400);
    TrayHost tray;
    QVERIFY(tray.start());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    std::optional<QPoint> icon;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                              qPrintable(TrayHost::windowTree()), 10000);
    callAppAction(QStringLiteral("ToggleRecording"));
    QVERIFY2(app.waitForLine(QStringLiteral("recording started successfully"), 30000), qPrintable(app.log()));
    app.pump(1500);
    QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu did not open");
    const int pausesBefore = app.count(QStringLiteral("Screen recording paused"));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QTest::qWait(50);
    secret.show();
    QVERIFY(QTest::qWaitForWindowExposed(&secret));
    QVERIFY2(timingWaitForCount(app, QStringLiteral("Screen recording paused"), pausesBefore + 1, 10000),
             qPrintable(app.log().right(4000)));
    app.pump(1500);
    secret.hide();
    QTest::qWait(200);  // gone from the server
    timingPauseToggle(QStringLiteral("bus"));
    QVERIFY2(app.waitForLine(QStringLiteral("Screen recording resumed"), 10000), qPrintable(app.log().right(4000)));
    app.pump(1000);
    QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu did not open again");
    timingHotKey();
    QVERIFY2(app.waitForLine(kSaved, 30000), qPrintable(app.log().right(4000)));
    const QStringList movies = timingMovies();
    QCOMPARE(movies.size(), 1);
    const double seconds = timingSeconds(movies.first());
    const double unpaused = timingUnpausedSeconds(app);
    const int red = timingRedFrames(movies.first(), inSecret);
    qInfo("the movie lasts %.2f s (%.2f s unpaused by the log), %d red frames", seconds, unpaused, red);
    QCOMPARE(red, 0);
    // Not the 1.7 s paused: a start's first picture comes after its line, a stop's last before it.
    QVERIFY2(std::abs(seconds - unpaused) <= 0.5, qPrintable(QStringLiteral("%1 s, %2 s unpaused").arg(seconds).arg(unpaused)));
  }

  // The screenshot selection open (our helper's overlay, another process, holds the keyboard)
  // while a screen recording runs: the recording keys the user set close it as a cancel, saving
  // nothing, and act. The pause key is rebound first, so the keys come from the settings.
  void theRecordingKeysActWhileTheScreenshotSelectionIsOpen() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(QStringLiteral("sc"), false));
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      const QJsonObject pause{{QStringLiteral("key"), QStringLiteral("9")},
                              {QStringLiteral("modifiers"), QJsonArray{QStringLiteral("control"), QStringLiteral("option")}},
                              {QStringLiteral("action"), QStringLiteral("recording_pause_toggle")},
                              {QStringLiteral("displayName"), QStringLiteral("Pause/Resume Screen Recording")}};
      seed.set(QStringLiteral("CustomHotkeys"),
               QJsonDocument(QJsonObject{{QStringLiteral("recording_pause_toggle"), pause}}).toJson(QJsonDocument::Compact));
      QVERIFY(seed.synchronize());
    }
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    callAppAction(QStringLiteral("ToggleRecording"));
    QVERIFY2(app.waitForLine(QStringLiteral("recording started successfully"), 30000), qPrintable(app.log()));
    app.pump(1000);
    const auto selectionShown = [] {
      return !SessionTools::output(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("quillora-screencapture selection")})
                  .trimmed()
                  .isEmpty();
    };
    const auto openSelection = [&] {
      QVERIFY(callAppAction(QStringLiteral("RunHotkeyAction"), {QStringLiteral("screenshot_selection")}));
      QElapsedTimer waiting;
      waiting.start();
      while (!selectionShown() && waiting.elapsed() < 15000) app.pump(100);
      QVERIFY2(selectionShown(), qPrintable(app.log().right(3000)));
      app.pump(300);  // the overlay has the keyboard
    };
    openSelection();
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+9")});
    QVERIFY2(app.waitForLine(QStringLiteral("Screen recording paused"), 10000), qPrintable(app.log().right(4000)));
    QTRY_VERIFY_WITH_TIMEOUT(!selectionShown(), 5000);
    timingPauseToggle(QStringLiteral("bus"));
    QVERIFY2(app.waitForLine(QStringLiteral("Screen recording resumed"), 10000), qPrintable(app.log().right(4000)));
    app.pump(500);
    openSelection();
    timingHotKey();
    QVERIFY2(app.waitForLine(kSaved, 30000), qPrintable(app.log().right(4000)));
    QTRY_VERIFY_WITH_TIMEOUT(!selectionShown(), 5000);
    app.pump(1000);
    QCOMPARE(timingMovies().size(), 1);
    QVERIFY2(!app.contains(QStringLiteral("Screenshot saved")), qPrintable(app.log().right(4000)));
  }

  // The next recording started while the last one is still being saved, and paused at once: the
  // pause waits with the start and holds from its first instant, so the movie keeps only what
  // follows the resume: no frame of the screen shown meanwhile (the first frame is also the
  // thumbnail) and none of the sound. Five times by each door (twice with AppCore), in one run
  // of the application.
  void aPausePressedWhileTheNextStartWaitsForTheSaveHolds_data() {
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("runs");
    QTest::newRow("bus") << "bus" << "sc" << 5;
    QTest::newRow("hot key") << "hotkey" << "sc" << 5;
    QTest::newRow("tray") << "tray" << "sc" << 5;
    QTest::newRow("bus, AppCore") << "bus" << "appcore" << 2;
  }
  void aPausePressedWhileTheNextStartWaitsForTheSaveHolds() {
    QFETCH(QString, door);
    QFETCH(QString, engine);
    QFETCH(int, runs);
    TestEnvironment::IsolatedHome home;
    QVERIFY(timingSeed(engine, true));
    // What the user means to hide: a red window on the screen and a 3 kHz tone in the
    // microphone, both gone a second before the resume; a 300 Hz tone plays all along.
    TonedMicrophone microphone;
    QVERIFY(microphone.isReady());
    SolidColourWindow secret(QColor(220, 30, 30));
    secret.setGeometry(300, 200, 600, 400);
    const QPoint inSecret(600, 400);
    StatusNotifierWatcher watcher;
    QVERIFY(watcher.waitUntilReady());
    QuilloraAppProcess app;
    QString tray;
    QVERIFY(timingAppReady(app, door == QLatin1String("tray") ? &watcher : nullptr, tray));
    QStringList lengths;
    QStringList leaks;
    double worstHidden = -200;
    int redFrames = 0;
    bool allHeld = true;
    for (int run = 1; run <= runs; ++run) {
      timingDoorPress(door, tray, QStringLiteral("start"));
      QVERIFY2(timingWaitForCount(app, QStringLiteral("recording started successfully"), 2 * run - 1), qPrintable(app.log()));
      secret.show();
      QVERIFY(QTest::qWaitForWindowExposed(&secret));
      QTest::qWait(200);  // painted on the server
      app.pump(3000);
      timingDoorPress(door, tray, QStringLiteral("stop"));
      timingDoorPress(door, tray, QStringLiteral("start"));
      timingDoorPress(door, tray, QStringLiteral("pause"));
      // The parked start runs once the last save is done, held paused; on a busy machine that can
      // take longer than the stretch the user paused for, and the movie would then be short for
      // the machine's sake. What is judged is what the movie holds of the paused and resumed time.
      QVERIFY2(timingWaitForCount(app, QStringLiteral("recording started successfully"), 2 * run, 60000),
               qPrintable(app.log()));
      microphone.mark(3000, 3);
      app.pump(3000);
      secret.hide();
      QTest::qWait(200);  // gone from the server
      microphone.finishMark();
      app.pump(1000);
      timingDoorPress(door, tray, QStringLiteral("pause"));
      app.pump(2000);
      timingDoorPress(door, tray, QStringLiteral("stop"));
      QVERIFY2(timingWaitForCount(app, kSaved, 2 * run), qPrintable(app.log()));
      const QStringList movies = timingMovies();
      const double seconds = timingSeconds(movies.value(0));
      lengths << QString::number(seconds, 'f', 2);
      // About 2 s; the 4 s the user paused for would make it 4 s or more.
      allHeld = allHeld && seconds >= 1.5 && seconds <= 2.9;
      // Nothing of the hidden screen or sound in any frame (the first is also the thumbnail);
      // the first movie, recorded with the window up, shows what the check looks for.
      if (run == 1) QVERIFY2(timingRedFrames(movies.value(1), inSecret) > 0, "the first movie shows no red");
      const int red = timingRedFrames(movies.value(0), inSecret);
      const double hidden = timingBandPeakDb(movies.value(0), 3000);
      const double after = timingBandPeakDb(movies.value(0), 300);
      worstHidden = std::max(worstHidden, hidden);
      redFrames += red;
      if (red > 0 || hidden > -45 || after < -30)
        leaks << QStringLiteral("run %1: %2 red frames, the hidden tone at %3 dB, the steady tone at %4 dB")
                     .arg(run)
                     .arg(red)
                     .arg(hidden, 0, 'f', 1)
                     .arg(after, 0, 'f', 1);
      timingWaitForCount(app, QStringLiteral("State changed to idle"), 2 * run, 10000);
      app.pump(500);
    }
    const int parked = app.count(QStringLiteral("the new one starts once it is saved"));
    qInfo("%s, %s: the second movies last %s s; %d of %d starts waited for the save; %d red frames, the hidden tone at "
          "most %.1f dB",
          qPrintable(door), qPrintable(engine), qPrintable(lengths.join(QStringLiteral(", "))), parked, runs, redFrames,
          worstHidden);
    QStringList ignored;
    for (const QString& line : app.log().split(QLatin1Char('\n')))
      if (line.contains(QLatin1String("ignored")) && (line.contains(QLatin1String("Pause")) || line.contains(QLatin1String("Resume"))))
        ignored << line;
    QVERIFY2(ignored.isEmpty(), qPrintable(ignored.join(QLatin1Char('\n'))));
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
    QVERIFY2(allHeld, qPrintable(lengths.join(QStringLiteral(", "))));
    QVERIFY(parked >= 1);
  }
};

QUILLORA_TEST_MAIN(RecordingTimingSessionTest)
#include "test_recording_timing_session.moc"
