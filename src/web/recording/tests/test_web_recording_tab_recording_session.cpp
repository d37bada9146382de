// The main road of web-tab recording: a window's model asks the recording manager, whose real tab
// coordinator records two canvas tabs at once with the session's microphone on the audio tab, under
// one capture lock; and a lock held elsewhere refuses the start.

#include "platform/testing/test_registry.h"

#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/tmpfs_volume.h"
#include "platform/testing/web_test_process.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "fixtures/real_tab_recording.h"
#include "fixtures/web_recording_fixture.h"
#include "fixtures/web_recording_model_window.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"
#include "web/recording/web_recording_tab_capture_coordinator.h"
#include "web/recording/web_recording_view_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const char* kRecordedCanvasPage =
    "<!doctype html><html><head><title>Canvas</title></head>"
    "<body style=\"margin:0;overflow:hidden;background:#101820\">"
    "<canvas id=\"c\" style=\"display:block;width:100vw;height:100vh\"></canvas><script>"
    "const c = document.getElementById('c'); const g = c.getContext('2d');"
    "function draw(t) { c.width = innerWidth; c.height = innerHeight;"
    " g.fillStyle = 'hsl(' + ((t / 20) % 360) + ', 70%, 45%)'; g.fillRect(0, 0, c.width, c.height);"
    " requestAnimationFrame(draw); } requestAnimationFrame(draw);"
    "</script></body></html>";

// A real manager and coordinator, a model with two canvas tabs shown in windows of their own.
struct MainRoadRig : WebRecordingFixture {
  QString folder;
  std::unique_ptr<RecordingManager> manager;
  std::unique_ptr<WebRecordingBookmarkStore> bookmarks;
  std::unique_ptr<WebRecordingSessionStore> store;
  std::unique_ptr<WebRecordingViewModel> model;
  WebRecordingModelWindow window;
  std::vector<std::unique_ptr<QWidget>> frames;
  QUuid a;
  QUuid b;
  QStringList notices;  // "title | body"
  QStringList history;
  QStringList incomplete;  // listed as kept only up to a failure

  explicit MainRoadRig(const QString& outputFolder = {}) {
    folder = outputFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/Movies") : outputFolder;
    QDir().mkpath(folder);
    QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setRecordingTarget(QStringLiteral("webRecording"));
    settings->setRecordMicrophone(true);
    server.routeHtml(QStringLiteral("/canvas.html"), QString::fromUtf8(kRecordedCanvasPage));
    RecordingManagerEnvironment env = realTabRecordingEnvironment(settings.get(), folder);
    env.showCaptureNotification = [this](const QString& title, const QString& body) { notices << title + QStringLiteral(" | ") + body; };
    env.addRecordingToHistory = [this](const QUrl& url) { history << url.toLocalFile(); };
    env.addIncompleteRecordingToHistory = [this](const QUrl& url) { incomplete << url.toLocalFile(); };
    manager = std::make_unique<RecordingManager>(center, env);
    bookmarks = std::make_unique<WebRecordingBookmarkStore>(*defaults);
    store = std::make_unique<WebRecordingSessionStore>(*defaults, QUuid::createUuid(), false);
    WebRecordingViewModel::Services services;
    services.settings = settings.get();
    services.recordingManager = manager.get();
    services.center = &center;
    services.bookmarks = bookmarks.get();
    model = std::make_unique<WebRecordingViewModel>(*store, false, services);
    window.model = model.get();
    model->setWindowController(&window);
    a = *model->activeTabID();
    model->openURL(server.url(QStringLiteral("/canvas.html")));
    model->openNewTab();
    b = *model->activeTabID();
    model->engine().load(server.url(QStringLiteral("/canvas.html")), b);
    for (const QUuid& tab : {a, b}) {
      auto frame = std::make_unique<QWidget>();
      auto* layout = new QVBoxLayout(frame.get());
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(model->engine().webView(tab));
      frame->resize(320, 180);
      frame->move(0, 0);
      frame->show();
      frames.push_back(std::move(frame));
    }
  }

  bool pagesShown() {
    return QTest::qWaitFor([&] {
      return model->engine().navigationState(a)->title == QStringLiteral("Canvas") &&
             model->engine().navigationState(b)->title == QStringLiteral("Canvas") &&
             !model->engine().navigationState(a)->isLoading && !model->engine().navigationState(b)->isLoading;
    }, 30000);
  }

  QStringList movies() const { return QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files); }
};

bool hasAudioStream(const QString& path) {
  for (const QJsonValue& stream : MediaTools::ffprobe(path)[QStringLiteral("streams")].toArray())
    if (stream.toObject()[QStringLiteral("codec_name")].toString() == QStringLiteral("aac")) return true;
  return false;
}

// What ffmpeg says while decoding the whole movie (its times not increasing, damaged pictures).
QString decodeWarnings(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("warning"),
                                                   QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                                   QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return QStringLiteral("ffmpeg did not finish");
  return QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
}

}  // namespace

class TestWebRecordingTabRecordingSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void twoTabsRecordUnderOneLockWithTheMicrophoneOnTheAudioTab() {
    MainRoadRig rig;
    LogCapture log;
    QVERIFY(rig.pagesShown());
    rig.model->requestRecording(rig.a);
    QVERIFY(rig.model->needsAudioTabSelection());
    rig.model->confirmAudioTab(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    rig.model->requestRecording(rig.b);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.b), TabRecordingState::recording, 15000);
    const QString prefix = QStringLiteral("✅ WebRecordingTabRecordingCoordinator: Started tab ");
    QVERIFY(log.hasLine(prefix + rig.a.toString(QUuid::WithoutBraces) + QStringLiteral(" includeAudio=true (1 active)")));
    QVERIFY(log.hasLine(prefix + rig.b.toString(QUuid::WithoutBraces) + QStringLiteral(" includeAudio=false (2 active)")));
    QCOMPARE(log.count(QStringLiteral("🔒 WebRecordingTabRecordingCoordinator: Acquired exclusive capture lock")), 1);
    QCOMPARE(rig.model->statusText(), QStringLiteral("Recording 2 tabs"));
    QTest::qWait(1500);

    rig.manager->stopWebRecordingForTab(rig.a, &rig.window);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
    QCOMPARE(log.count(QStringLiteral("🔓 WebRecordingTabRecordingCoordinator: Released exclusive capture lock")), 0);
    rig.manager->stopWebRecordingForTab(rig.b, &rig.window);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.b), TabRecordingState::idle, 30000);
    QCOMPARE(log.count(QStringLiteral("🔓 WebRecordingTabRecordingCoordinator: Released exclusive capture lock")), 1);
    QVERIFY(!rig.manager->isRecording());

    const QStringList movies = rig.movies();
    QCOMPARE(movies.size(), 2);
    int withSound = 0;
    for (const QString& movie : movies)
      if (hasAudioStream(QDir(rig.folder).filePath(movie))) ++withSound;
    QCOMPARE(withSound, 1);
    // Pictures on the recording's frame grid: they play at its rate and decode without a complaint.
    for (const QString& movie : movies) {
      const QString path = QDir(rig.folder).filePath(movie);
      const QString warnings = decodeWarnings(path);
      QVERIFY2(warnings.isEmpty(), qPrintable(movie + QStringLiteral(": ") + warnings));
      const QJsonObject video = MediaTools::ffprobe(path)[QStringLiteral("streams")].toArray().first().toObject();
      QCOMPARE(video[QStringLiteral("codec_type")].toString(), QStringLiteral("video"));
      QVERIFY2(video[QStringLiteral("r_frame_rate")].toString() != QStringLiteral("600/1"),
               qPrintable(video[QStringLiteral("r_frame_rate")].toString()));
    }
    const QString lockFile = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("com.quillora.capture.lock"));
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/flock"), {QStringLiteral("-n"), lockFile, QStringLiteral("true")}), 0);
  }

  // A page without a background of its own records white, not in the browser theme's colour.
  void aPageWithoutABackgroundRecordsWhite() {
    MainRoadRig rig;
    QVERIFY(rig.pagesShown());
    rig.settings->setRecordMicrophone(false);
    rig.server.routeHtml(QStringLiteral("/plain.html"),
                         QStringLiteral("<!doctype html><html><head><title>Plain</title></head><body><p>Hello</p></body></html>"));
    rig.frames.front()->resize(800, 600);
    rig.model->engine().load(rig.server.url(QStringLiteral("/plain.html")), rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->engine().navigationState(rig.a)->title, QStringLiteral("Plain"), 30000);
    QTest::qWait(500);
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(1500);
    rig.manager->stopWebRecordingForTab(rig.a, &rig.window);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.movies().size(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.manager->hasWebRecordingFinalizingWork(), 30000);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-ss"),
                  QStringLiteral("0.5"), QStringLiteral("-i"), QDir(rig.folder).filePath(rig.movies().first()),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"), QStringLiteral("crop=2:2:600:400"),
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                  QStringLiteral("-")});
    QVERIFY(ffmpeg.waitForFinished(30000));
    const QByteArray pixel = ffmpeg.readAllStandardOutput();
    QVERIFY2(pixel.size() == 12, ffmpeg.readAllStandardError().constData());
    for (char channel : pixel) QVERIFY2(uchar(channel) >= 250, qPrintable(QString::fromLatin1(pixel.toHex())));
  }

  // Recording onto a volume that fills up 3 s in: the window says the disk is full and that
  // what was recorded is kept, the tab stops, and the seconds recorded before
  // remain, a movie that decodes to its end; the notice says the disk cut it short and how much
  // was kept, never that it was saved, and the history lists it as incomplete.
  void aFullDiskStopsTheTabAndKeepsWhatItWrote() {
    TmpfsVolume volume(16 * 1024 * 1024);
    if (!volume.isMounted()) QSKIP("A volume that fills up needs root to mount a tmpfs");
    MainRoadRig rig(volume.path());
    LogCapture log;
    QVERIFY(rig.pagesShown());
    rig.settings->setRecordMicrophone(false);
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(3000);

    QVERIFY(volume.fill(0));
    const QString full = QStringLiteral("The disk is full, so the recording stopped. What was recorded until then is kept.");
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->statusMessage(), std::optional<QString>(full), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
    QVERIFY(!rig.model->hasActiveRecording());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.notices.isEmpty(), 30000);
    QCOMPARE(rig.model->statusMessage(), std::optional<QString>(full));
    const QStringList movies = rig.movies();
    QCOMPARE(movies.size(), 1);
    const QString movie = QDir(rig.folder).filePath(movies.first());
    const double seconds = MediaTools::ffprobe(movie)[QStringLiteral("format")].toObject()[QStringLiteral("duration")]
                               .toString().toDouble();
    QVERIFY2(seconds >= 2.0, qPrintable(QString::number(seconds)));
    QCOMPARE(rig.notices.size(), 1);
    const QString notice = rig.notices.first();
    QVERIFY2(notice.startsWith(QStringLiteral("Recording Failed | Recording stopped: the disk is full.")), qPrintable(notice));
    // The kept seconds, as the movie holds them, to the nearest second.
    const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("The first (\\d+) seconds were kept\\.")).match(notice);
    QVERIFY2(kept.hasMatch() && std::abs(kept.captured(1).toInt() - seconds) <= 1.0,
             qPrintable(notice + QStringLiteral(" / ") + QString::number(seconds)));
    QCOMPARE(rig.incomplete, QStringList{movie});
    QCOMPARE(rig.history, QStringList());
    // Every frame decodes, without an error.
    QProcess decode;
    decode.start(QStringLiteral("/usr/bin/ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
                  QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                  QStringLiteral("-of"), QStringLiteral("csv=p=0"), movie});
    QVERIFY(decode.waitForFinished(60000));
    QCOMPARE(decode.exitCode(), 0);
    QCOMPARE(decode.readAllStandardError(), QByteArray());
    QVERIFY(decode.readAllStandardOutput().trimmed().toInt() > 0);
  }

  // The output folder is renamed while a tab records: the movie is finished where the folder
  // went, listed there, and the notice names that folder.
  void aMovedFolderKeepsTheTabRecordingWhereItNowIs() {
    const QString folder = QDir::home().filePath(QStringLiteral("Tab Recordings"));
    const QString moved = QDir::home().filePath(QStringLiteral("Moved Tab Recordings"));
    MainRoadRig rig(folder);
    QVERIFY(rig.pagesShown());
    rig.settings->setRecordMicrophone(false);
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(2000);
    QVERIFY(QDir().rename(folder, moved));
    QTest::qWait(1500);
    rig.manager->stopWebRecordingForTab(rig.a, &rig.window);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.notices.isEmpty(), 30000);
    QCOMPARE(rig.notices, QStringList{QStringLiteral("Recording Saved | Saved recording to ") + moved});
    const QStringList movies = QDir(moved).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    QCOMPARE(movies.size(), 1);
    const QString movie = QDir(moved).filePath(movies.first());
    QCOMPARE(rig.history, QStringList{movie});
    QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movie);
    QVERIFY2(count.ok && count.errors.isEmpty() && count.frames.value(0) > 0, qPrintable(count.errors));
    QVERIFY(!QFileInfo::exists(folder));  // never made again
  }

  // With the microphone on, the part kept of a recording cut by a full disk ends its pictures and
  // its sound together (within a sound buffer and a little), every stream's times strictly
  // increasing, and decodes without an error. A little room is left, so that the last fragment
  // is cut off mid-write. The ends are the tracks' own, as a player reads them: on a busy
  // machine the tab hands over fewer pictures, and the last one kept may be shown for several
  // ticks, so where it starts says nothing of where the picture ends.
  void aFullDiskKeepsTheSoundToThePicturesEnd() {
    TmpfsVolume volume(16 * 1024 * 1024);
    if (!volume.isMounted()) QSKIP("A volume that fills up needs root to mount a tmpfs");
    MainRoadRig rig(volume.path());
    LogCapture log;
    QVERIFY(rig.pagesShown());
    rig.model->requestRecording(rig.a);
    if (rig.model->needsAudioTabSelection()) rig.model->confirmAudioTab(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(3000);
    QVERIFY(volume.fill(40 * 1024));
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.incomplete.size(), 1, 30000);
    const QStringList movies = rig.movies();
    QCOMPARE(movies.size(), 1);
    const QString movie = QDir(rig.folder).filePath(movies.first());
    QVERIFY(hasAudioStream(movie));
    QString error;
    const QList<double> last = MediaTools::lastPacketStarts(movie, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(last.size(), 2);
    QVERIFY(last[0] >= 2.0);
    const QJsonArray streams = MediaTools::ffprobe(movie)[QStringLiteral("streams")].toArray();
    QCOMPARE(streams.size(), 2);
    const auto endOf = [&streams](int index) {
      const QJsonObject stream = streams[index].toObject();
      return stream[QStringLiteral("start_time")].toString().toDouble() + stream[QStringLiteral("duration")].toString().toDouble();
    };
    const double pictureEnd = endOf(0);
    const double soundEnd = endOf(1);
    QVERIFY2(qAbs(soundEnd - pictureEnd) <= 0.025,
             qPrintable(QStringLiteral("the sound ends at %1 s, the picture at %2 s (its last starts at %3 s)")
                            .arg(soundEnd, 0, 'f', 3)
                            .arg(pictureEnd, 0, 'f', 3)
                            .arg(last[0], 0, 'f', 3)));
    const MediaTools::FrameCount count = MediaTools::countFrames(movie);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(count.frames.value(0) > 0 && count.frames.value(1) > 0);
  }

  // The control bar over a tab recording: its clock runs with the recording, its Pause holds
  // the clock and pauses the tab, its Resume goes on.
  void theControlBarsClockRunsWithATabRecording() {
    MainRoadRig rig;
    QVERIFY(rig.pagesShown());
    rig.settings->setRecordMicrophone(false);
    RecordingControlBarContext context;
    context.settings = rig.settings.get();
    context.center = &rig.center;
    context.scheduler = &Scheduler::main();
    context.manager = rig.manager.get();
    context.pauseRecording = [&rig] { rig.manager->pauseRecording(); };
    context.resumeRecording = [&rig] { rig.manager->resumeRecording(); };
    rig.manager->registerWebRecordingWindowController(rig.window);  // as the real window does
    MobilityCoreRecordingOverlayView bar(std::move(context), false);
    bar.show();
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(10000);
    const QString atTen = bar.formattedDuration();
    QVERIFY2(QStringList({QStringLiteral("00:09"), QStringLiteral("00:10"), QStringLiteral("00:11")}).contains(atTen),
             qPrintable(atTen));

    QTest::mouseClick(bar.pauseResumeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::paused, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(bar.pauseResumeText(), QStringLiteral("Resume Recording"), 5000);
    const QString held = bar.formattedDuration();
    QTest::qWait(3000);
    QCOMPARE(bar.formattedDuration(), held);

    QTest::mouseClick(bar.pauseResumeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 10000);
    QTest::qWait(2500);
    const int seconds = bar.formattedDuration().section(QLatin1Char(':'), 1).toInt();
    QVERIFY2(seconds >= held.section(QLatin1Char(':'), 1).toInt() + 2, qPrintable(bar.formattedDuration() + " " + held));
    rig.manager->stopWebRecordingForTab(rig.a, &rig.window);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::idle, 30000);
  }

  void aLockHeldByAnotherProcessRefusesTheStart() {
    MainRoadRig rig;
    QVERIFY(rig.pagesShown());
    rig.settings->setRecordMicrophone(false);
    const QString lockFile = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("com.quillora.capture.lock"));
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/flock"), {QStringLiteral("-n"), lockFile, QStringLiteral("sleep"), QStringLiteral("3")});
    QVERIFY(holder.waitForStarted());
    QTest::qWait(300);
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->statusMessage(),
                              std::optional<QString>(QStringLiteral("Another capture engine is active. Please stop it first.")),
                              15000);
    QCOMPARE(rig.model->recordingState(rig.a), TabRecordingState::idle);
    QVERIFY(rig.movies().isEmpty());

    QVERIFY(holder.waitForFinished(10000));
    rig.model->requestRecording(rig.a);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->recordingState(rig.a), TabRecordingState::recording, 15000);
    QTest::qWait(1500);
    rig.manager->stopAllWebRecordingTabs(rig.window);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.model->hasActiveRecording(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.movies().size(), 1, 30000);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingTabRecordingSession)
#include "test_web_recording_tab_recording_session.moc"
