#include "platform/testing/test_registry.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history/recent_capture_screenshot_zoom_state.h"
#include "history/tests/fixtures/media_fixtures.h"
#include "history_windows/recent_capture_fullscreen_presenter.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "history_windows/recent_capture_playback_view.h"
#include "history_windows/recent_capture_player_layer_view.h"
#include "platform/testing/test_environment.h"
#include "ui/theme/views/themed_slider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window's frame on the X server, as xwininfo reports it.
QRect serverGeometry(QWidget* window) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/xwininfo"), {"-id", QString::number(window->winId())});
  if (!p.waitForFinished(10000)) return {};
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  const auto field = [&out](const char* name) {
    const auto m = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name))).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The window's _NET_WM_DESKTOP as xprop prints it.
QString windowDesktop(QWidget* window) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/xprop"), {"-id", QString::number(window->winId()), "_NET_WM_DESKTOP"});
  if (!p.waitForFinished(10000)) return {};
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  const qlonglong value = out.section('=', 1).trimmed().toLongLong();
  return QStringLiteral("0x") + QString::number(quint32(value), 16);
}

QScreen* secondScreen() {
  const auto screens = QGuiApplication::screens();
  for (QScreen* s : screens)
    if (s != QGuiApplication::primaryScreen()) return s;
  return nullptr;
}

void pressEscape(QWidget* window) {
  window->activateWindow();
  QTest::keyClick(window, Qt::Key_Escape);
}

}  // namespace

class RecentCaptureFullscreenSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    m_movie = m_dir.filePath("Recording.mp4");
    QVERIFY(MediaFixtures::writeNumberedMovie(m_movie, 3));
  }

  void theControlsShowTheSessionAndSeekOnATap() {
    const QString broken = m_dir.filePath("broken.mp4");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("nothing playable");
    f.close();
    {
      RecentCapturePlaybackSession unplayable(broken);
      RecentCapturePlaybackControls controls(&unplayable, Qt::red, false, true, {});
      controls.show();
      QTest::qWait(500);
      QVERIFY(!controls.slider()->isEnabled());
      QCOMPARE(controls.sliderUpperBound(), 0.01);
      QCOMPARE(controls.totalLabel()->text(), "00:00");
      QVERIFY(!controls.fullscreenButton());  // no action, no button
    }

    RecentCapturePlaybackSession session(m_movie);
    RecentCapturePlaybackControls controls(&session, Qt::red, false, true, [] {});
    controls.resize(400, 60);
    controls.show();
    QTRY_VERIFY_WITH_TIMEOUT(controls.slider()->isEnabled(), 10000);
    QCOMPARE(controls.totalLabel()->text(), "00:03");
    QVERIFY(controls.fullscreenButton());
    QCOMPARE(controls.playButton()->accessibleName(), "Play");
    controls.playButton()->click();
    QVERIFY(session.isPlaying());
    QCOMPARE(controls.playButton()->accessibleName(), "Pause");
    controls.playButton()->click();
    QVERIFY(!session.isPlaying());
    controls.muteButton()->click();
    QCOMPARE(controls.muteButton()->accessibleName(), "Unmute");

    // A change of the slider outside a drag (a tap on its track) seeks, and a tick keeps it.
    QSlider* platform = controls.slider()->platformSlider();
    QVERIFY(platform);
    platform->setValue(platform->minimum() + (platform->maximum() - platform->minimum()) * 2 / 3);
    QVERIFY(qAbs(session.currentTime() - 2.0) < 0.1);
    QTest::qWait(300);
    session.tick();
    QVERIFY2(qAbs(session.currentTime() - 2.0) < 0.15, qPrintable(QString::number(session.currentTime())));
    session.tearDown();
  }

  void aDoubleClickOpensThePlayerOnThePointersScreenAndEscapePauses() {
    QScreen* second = secondScreen();
    QVERIFY2(second, "the test session has two monitors");
    RecentCapturePlaybackSession session(m_movie);
    RecentCapturePlaybackView inline_(&session, Qt::red, false);
    inline_.resize(480, 320);
    inline_.move(second->availableGeometry().topLeft() + QPoint(40, 40));
    inline_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&inline_));
    QCursor::setPos(second->geometry().center());
    QTRY_COMPARE(QGuiApplication::screenAt(QCursor::pos()), second);

    QTest::mouseDClick(inline_.playerView(), Qt::LeftButton);
    QWidget* window = RecentCaptureFullscreenPresenter::playerWindow();
    QVERIFY(window);
    QCOMPARE(RecentCaptureFullscreenPresenter::playerSession(), &session);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(serverGeometry(window), second->availableGeometry());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(windowDesktop(window), "0xffffffff");  // on every workspace

    // The full-screen player shows the same session: playing there is playing here.
    session.play();
    QVERIFY(session.isPlaying());
    // Presenting again replaces the window without pausing.
    RecentCaptureFullscreenPresenter::presentPlayer(&session, Qt::red);
    QVERIFY(session.isPlaying());
    window = RecentCaptureFullscreenPresenter::playerWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    pressEscape(window);
    QTRY_VERIFY(!RecentCaptureFullscreenPresenter::playerWindow());
    QVERIFY(!session.isPlaying());
    session.tearDown();
  }

  void theScreenshotWindowSharesTheZoomAndEscapeOnlyCloses() {
    RecentCaptureScreenshotZoomState zoom;
    zoom.setZoom(2);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    RecentCaptureFullscreenPresenter::presentScreenshot(image, &zoom, Qt::blue);
    QWidget* window = RecentCaptureFullscreenPresenter::screenshotWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto labels = window->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "200%"; }));
    pressEscape(window);
    QTRY_VERIFY(!RecentCaptureFullscreenPresenter::screenshotWindow());
    QCOMPARE(zoom.zoomScale(), 2.0);
  }

 private:
  QTemporaryDir m_dir;
  QString m_movie;
};

QUILLORA_TEST_MAIN(RecentCaptureFullscreenSessionTest)
#include "test_recent_capture_fullscreen_session.moc"
