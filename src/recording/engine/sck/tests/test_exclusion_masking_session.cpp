#include "platform/testing/test_registry.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "recording/engine/sck/mobility_core_sck_engine_backend.h"
#include "recording/engine/sck/tests/sck_session_support.h"
#include "settings/store/app_settings.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

// Excluded applications' windows in real "main" recordings of M-1, read back from the movie.
namespace {

const QColor kMaskBeneath(240, 200, 0);
const QColor kMaskedColour(200, 0, 200);
const QColor kMaskMarker(0, 200, 220);
const QString kMaskedClass = QStringLiteral("QuilloraMaskedApp");

// One recording through the capture facade, as the application makes it.
struct MaskingRun {
  RecordingDelegateLog log;
  MobilityCoreCaptureEngine facade;
  QTemporaryDir folder;

  MaskingRun() {
    MobilityCoreSCKEngineBackend::installFactory();
    facade.setDelegate(&log);
    MobilityCoreOptions& o = facade.options();
    o.outputDirectory = QUrl::fromLocalFile(folder.path());
    o.fps = 30;
    o.captureMicrophone = false;
  }
  bool start(quint32 displayID) {
    facade.start(MobilityCoreCaptureMode::mainDisplay(displayID));
    return QTest::qWaitFor(
               [&] { return log.events.contains(QStringLiteral("state:recording")) || !log.failures().isEmpty(); },
               20000) &&
           log.failures().isEmpty();
  }
  QString stop() {
    bool done = false;
    facade.stop([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 60000)) return {};
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    return files.size() == 1 ? QDir(folder.path()).filePath(files.first()) : QString();
  }
};

// The movie decoded by FFmpeg at ten frames a second, each frame scaled to a quarter.
struct DecodedMovie {
  static constexpr int kScale = 4;
  static constexpr double kStep = 0.1;
  int width = 0;
  int height = 0;
  QByteArray rgb;

  explicit DecodedMovie(const QString& path) {
    const QJsonArray video = SckSession::streamsOfType(MediaTools::ffprobe(path), QStringLiteral("video"));
    if (video.isEmpty()) return;
    width = video.first().toObject().value(QStringLiteral("width")).toInt() / kScale;
    height = video.first().toObject().value(QStringLiteral("height")).toInt() / kScale;
    rgb = SckSession::runTool(QStringLiteral("/usr/bin/ffmpeg"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                               QStringLiteral("-vf"), QStringLiteral("fps=10,scale=%1:%2").arg(width).arg(height),
                               QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-f"),
                               QStringLiteral("rawvideo"), QStringLiteral("-")});
  }
  int frames() const { return width && height ? int(rgb.size() / (width * height * 3)) : 0; }
  // The colour at a point of the display (its pixels) in frame `index`.
  QColor at(int index, QPoint display) const {
    const int x = std::clamp(display.x() / kScale, 0, width - 1);
    const int y = std::clamp(display.y() / kScale, 0, height - 1);
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (qsizetype(index) * width * height + y * width + x) * 3;
    return QColor(p[0], p[1], p[2]);
  }
  // The first frame that shows `colour` at `display`; -1 when none does.
  int firstShowing(QPoint display, QColor colour) const;
};

bool maskingNear(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

int DecodedMovie::firstShowing(QPoint display, QColor colour) const {
  for (int i = 0; i < frames(); ++i)
    if (maskingNear(at(i, display), colour)) return i;
  return -1;
}

// The centre of a window as the X server has placed it (root pixels).
QPoint maskingWindowCentre(quint32 window) {
  const QHash<QString, int> values = SessionTools::windowGeometry(QString::number(window));
  return QPoint(values.value(QStringLiteral("X")) + values.value(QStringLiteral("WIDTH")) / 2,
                values.value(QStringLiteral("Y")) + values.value(QStringLiteral("HEIGHT")) / 2);
}

void maskingMoveWindow(quint32 window, QPoint to) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                                   QString::number(window), QString::number(to.x()),
                                                   QString::number(to.y())});
}

QString colourText(QColor c) { return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

}  // namespace

class ExclusionMaskingSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }
  void cleanup() { AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({}); }

  void anExcludedWindowIsAbsentWhereverItMoves() {
    const quint32 m1 = SckSession::monitors().left;
    QVERIFY(m1);
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess beneath(helper, kMaskBeneath, QRect(40, 40, 1400, 900), QStringLiteral("QuilloraMaskBeneath"));
    QVERIFY(beneath.waitUntilShown());
    ColourWindowProcess masked(helper, kMaskedColour, QRect(200, 200, 300, 200), kMaskedClass);
    QVERIFY(masked.waitUntilShown());
    const QPoint before = maskingWindowCentre(masked.windowID());
    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({kMaskedClass});

    LogCapture lines;
    MaskingRun run;
    QVERIFY(run.start(m1));
    QTest::qWait(1500);
    maskingMoveWindow(masked.windowID(), QPoint(800, 450));
    // Shown after the move: where it first appears in the movie, the move has happened.
    ColourWindowProcess marker(helper, kMaskMarker, QRect(1600, 100, 160, 160), QStringLiteral("QuilloraMaskMarker"));
    QVERIFY(marker.waitUntilShown());
    const QPoint after = maskingWindowCentre(masked.windowID());
    const QPoint markerAt = maskingWindowCentre(marker.windowID());
    QVERIFY2((after - before).manhattanLength() > 300, qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    QTest::qWait(1500);
    const QString path = run.stop();
    QVERIFY2(!path.isEmpty(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("🔍 MobilityCore: Starting event-based window exclusion")));

    const DecodedMovie movie(path);
    QVERIFY(movie.frames() >= 25);
    const int markerShown = movie.firstShowing(markerAt, kMaskMarker);
    QVERIFY(markerShown > 0);
    // Where it stood: the window beneath, in every frame.
    for (int i = 0; i < movie.frames(); ++i)
      QVERIFY2(maskingNear(movie.at(i, before), kMaskBeneath),
               qPrintable(QStringLiteral("frame %1 before: %2").arg(i).arg(colourText(movie.at(i, before)))));
    // Where it went: the window beneath from 0.2 s after the move on.
    const int settled = markerShown + int(0.2 / DecodedMovie::kStep);
    QVERIFY(movie.frames() - settled >= 5);
    for (int i = settled; i < movie.frames(); ++i)
      QVERIFY2(maskingNear(movie.at(i, after), kMaskBeneath),
               qPrintable(QStringLiteral("frame %1 after: %2").arg(i).arg(colourText(movie.at(i, after)))));
  }

  void anExclusionAddedDuringTheRecordingCountsAtTheNextScan() {
    const quint32 m1 = SckSession::monitors().left;
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess beneath(helper, kMaskBeneath, QRect(40, 40, 1400, 900), QStringLiteral("QuilloraMaskBeneath"));
    QVERIFY(beneath.waitUntilShown());
    ColourWindowProcess masked(helper, kMaskedColour, QRect(200, 200, 300, 200), kMaskedClass);
    QVERIFY(masked.waitUntilShown());
    const QPoint before = maskingWindowCentre(masked.windowID());
    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({QStringLiteral("org.example.NotRunning")});

    MaskingRun run;
    QVERIFY(run.start(m1));
    QTest::qWait(1200);
    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording(
        {QStringLiteral("org.example.NotRunning"), kMaskedClass});
    // The move makes the controller scan again, long before its 12-second poll.
    maskingMoveWindow(masked.windowID(), QPoint(800, 450));
    ColourWindowProcess marker(helper, kMaskMarker, QRect(1600, 100, 160, 160), QStringLiteral("QuilloraMaskMarker"));
    QVERIFY(marker.waitUntilShown());
    const QPoint after = maskingWindowCentre(masked.windowID());
    const QPoint markerAt = maskingWindowCentre(marker.windowID());
    QTest::qWait(1500);
    const QString path = run.stop();
    QVERIFY2(!path.isEmpty(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));

    const DecodedMovie movie(path);
    const int markerShown = movie.firstShowing(markerAt, kMaskMarker);
    QVERIFY(markerShown > 5);
    // Not excluded yet: the window shows.
    QVERIFY2(maskingNear(movie.at(3, before), kMaskedColour), qPrintable(colourText(movie.at(3, before))));
    const int settled = markerShown + int(0.5 / DecodedMovie::kStep);
    QVERIFY(movie.frames() - settled >= 3);
    for (int i = settled; i < movie.frames(); ++i)
      QVERIFY2(maskingNear(movie.at(i, after), kMaskBeneath),
               qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(colourText(movie.at(i, after)))));
  }

  void withoutExclusionsNothingIsScanned() {
    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({});
    LogCapture lines;
    MaskingRun run;
    QVERIFY(run.start(SckSession::monitors().left));
    QTest::qWait(800);
    QVERIFY(!run.stop().isEmpty());
    QVERIFY(lines.contains(QStringLiteral("🔍 MobilityCore: No exclusions configured, skipping window scanning")));
    QVERIFY(!lines.contains(QStringLiteral("Starting event-based window exclusion")));
  }
};

QUILLORA_TEST_MAIN(ExclusionMaskingSessionTest)
#include "test_exclusion_masking_session.moc"
