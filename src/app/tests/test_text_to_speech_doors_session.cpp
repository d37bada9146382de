// The running application's doors to the text-to-speech reader and the magnifier controls: the
// tools launcher's Text to Speech row (which opens the reader as the recording manager does) and
// the magnifier controls hot key.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"

#include <QFile>
#include <QHash>
#include <QtTest>

namespace {

// Where the launcher lays out the Text to Speech row in a window of `size`: the same view, built
// off screen in this process with the same settings.
QPoint textToSpeechRowCentre(const QSize& size) {
  QuilloraToolsLauncherSession session;
  QuilloraToolsLauncherView view(session);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.resize(size);
  view.show();
  QCoreApplication::processEvents();
  QWidget* row = view.findChild<QWidget*>(QStringLiteral("textToSpeech"));
  return row ? row->mapTo(&view, row->rect().center()) : QPoint(-1, -1);
}

// Whether the process has a file whose name holds `fragment` mapped (a shared library it loaded).
bool mapsLibrary(qint64 pid, const QString& fragment) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return QString::fromUtf8(maps.readAll()).contains(fragment);
}

}  // namespace

class TextToSpeechDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void theLauncherRowOpensOnePinnedReaderWindow() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    // The synthesizer is a module of its own: the tray copy has not loaded it before the reader opens.
    QVERIFY(!mapsLibrary(app.processId(), QStringLiteral("libespeak")));
    QVERIFY(!mapsLibrary(app.processId(), QStringLiteral("libquillora_speech")));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+super+t")});
    QTRY_COMPARE_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Quillora Tools")).size(), 1, 10000);
    const QString launcher = SessionTools::visibleWindowsTitled(QStringLiteral("Quillora Tools")).first();
    QTest::qWait(500);  // placed by the window manager
    const QHash<QString, int> frame = SessionTools::windowGeometry(launcher);
    const QPoint row = textToSpeechRowCentre(QSize(frame.value("WIDTH"), frame.value("HEIGHT")));
    QVERIFY(row.x() > 0 && row.y() > 0);
    for (int click = 0; click < 2; ++click) {
      SessionTools::output(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(frame.value("X") + row.x()),
                            QString::number(frame.value("Y") + row.y()), QStringLiteral("click"), QStringLiteral("1")});
      QTRY_COMPARE_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Text to Speech")).size(), 1, 10000);
      if (click == 0) {
        // The launcher may be behind the pinned reader now: bring it forward for the second click.
        SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), launcher});
        QTest::qWait(500);
      }
    }
    QTest::qWait(500);
    QCOMPARE(SessionTools::visibleWindowsTitled(QStringLiteral("Text to Speech")).size(), 1);  // the same window again
    // The reader loaded the module from beside the executable, and the synthesizer with it.
    QVERIFY2(!app.log().contains(QLatin1String("speech module could not be loaded")), qPrintable(app.log()));
    QVERIFY(mapsLibrary(app.processId(), QStringLiteral("libquillora_speech.so")));
    QVERIFY(mapsLibrary(app.processId(), QStringLiteral("libespeak")));

    const QString reader = SessionTools::visibleWindowsTitled(QStringLiteral("Text to Speech")).first();
    const QHash<QString, int> readerFrame = SessionTools::windowGeometry(reader);
    QCOMPARE(readerFrame.value("WIDTH"), 640);
    QCOMPARE(readerFrame.value("HEIGHT"), 520);
    QVERIFY(SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), reader, QStringLiteral("_NET_WM_STATE")})
                .contains(QLatin1String("_NET_WM_STATE_ABOVE")));
  }

  void theMagnifierControlsHotKeyOpensThePanel() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+p")});
    QTRY_COMPARE_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Magnifier Controls")).size(), 1, 10000);
  }
};

QUILLORA_TEST_MAIN(TextToSpeechDoorsSessionTest)
#include "test_text_to_speech_doors_session.moc"
