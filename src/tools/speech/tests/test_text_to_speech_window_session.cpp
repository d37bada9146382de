// The reader's window on the test desktop: its frame, pin, capture exclusion, and real speech
// heard on the null sink's monitor.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "fixtures/xkb_bell_counter.h"
#include "tools/speech/text_to_speech_window_session.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "tools/speech/views/text_to_speech_view.h"
#include "tools/speech/views/text_to_speech_window_controller.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/toolkit_hosted_media_lifecycle.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Opens the window as the openers do.
TextToSpeechWindowController* openReaderWindow() {
  TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
  ToolkitHostedMediaLifecycle::shared().stopAll();
  controller->window()->winId();
  ToolkitHostedMediaLifecycle::shared().trackWindow(controller->window());
  controller->present();
  return controller;
}

QString readerWindowState(QWidget* window) {
  return SessionTools::output(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
}

// Records the null sink's monitor while it lives: raw signed 16-bit mono.
class MonitorRecording {
 public:
  MonitorRecording() {
    m_process.start(QStringLiteral("parecord"),
                    {QStringLiteral("--device=quillora_null.monitor"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"), QStringLiteral("--channels=1")});
    m_process.waitForStarted(5000);
  }
  // The loudest 50 ms window's RMS over what was recorded.
  double loudestRms() {
    m_process.terminate();
    m_process.waitForFinished(5000);
    const QByteArray raw = m_process.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    const qsizetype window = 1102;
    double loudest = 0;
    for (qsizetype start = 0; start + window <= count; start += window) {
      double sum = 0;
      for (qsizetype i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
      loudest = std::max(loudest, std::sqrt(sum / double(window)));
    }
    return loudest;
  }

 private:
  QProcess m_process;
};

void setPrimarySelection(const QByteArray& text) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("primary")});
  xclip.waitForStarted(5000);
  xclip.write(text);
  xclip.closeWriteChannel();
  xclip.waitForFinished(5000);  // it goes on serving the selection in the background
  // The application gives a selection owner a second to answer; a loaded machine may take longer to
  // start serving, so the case waits until the selection answers at all.
  (void)QTest::qWaitFor([&text] {
    QProcess out;
    out.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
    return out.waitForFinished(3000) && out.readAllStandardOutput() == text;
  }, 10000);
}

}  // namespace

class TextToSpeechWindowSessionTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
  }

  void cleanup() {
    ToolkitScreenReaderPresenter::shared().stop();
    if (TextToSpeechWindowController* controller = TextToSpeechWindowController::current()) {
      QPointer<TextToSpeechWindowController> closing(controller);
      controller->window()->close();
      QTRY_VERIFY(!closing);
    }
    QCOMPARE(TextToSpeechWindowController::visibleWindowNumber(), quintptr(0));
  }

  void opensCentredPinnedAndKeptOutOfCaptures() {
    UserDefaults::standard().remove(TextToSpeechWindowSession::frameKey());
    TextToSpeechWindowController* controller = openReaderWindow();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), QSize(640, 520));
    QTRY_COMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    QTRY_VERIFY(readerWindowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
    QCOMPARE(TextToSpeechWindowController::visibleWindowNumber(), quintptr(window->winId()));
    QVERIFY(CaptureExclusionRegistry::shared().windows().contains(quint32(window->winId())));

    // Minimised: no longer on screen, so no longer looked for; back again, recorded again.
    window->showMinimized();
    QTRY_COMPARE(TextToSpeechWindowController::visibleWindowNumber(), quintptr(0));
    QVERIFY(!CaptureExclusionRegistry::shared().windows().contains(quint32(window->winId())));
    controller->present();
    QTRY_COMPARE(TextToSpeechWindowController::visibleWindowNumber(), quintptr(window->winId()));
  }

  void unpinningStoresFalseAndDropsAbove() {
    TextToSpeechWindowController* controller = openReaderWindow();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(readerWindowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
    controller->view()->togglePin();
    QCOMPARE(UserDefaults::standard().boolValue(TextToSpeechWindowSession::pinnedKey()), std::optional<bool>(false));
    QTRY_VERIFY(!readerWindowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
    QCOMPARE(TextToSpeechWindowController::visibleWindowNumber(), quintptr(window->winId()));

    // The next window starts unpinned; pinning raises it again.
    QPointer<TextToSpeechWindowController> closing(controller);
    window->close();
    QTRY_VERIFY(!closing);
    controller = openReaderWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    QVERIFY(!controller->session().isWindowPinned());
    controller->view()->togglePin();
    QTRY_VERIFY(readerWindowState(controller->window()).contains(QLatin1String("_NET_WM_STATE_ABOVE")));
  }

  void storedFrames_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("narrower than the minimum") << "{{100, 100}, {500, 600}}" << false;
    QTest::newRow("not a frame") << "garbage" << false;
    QTest::newRow("exactly the minimum") << "{{100, 120}, {520, 420}}" << true;
    QTest::newRow("on no screen") << "{{-5000, -5000}, {640, 520}}" << false;
  }
  void storedFrames() {
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    UserDefaults::standard().set(TextToSpeechWindowSession::frameKey(), stored);
    QWidget* window = openReaderWindow()->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (kept) {
      QTRY_COMPARE(QRectF(window->geometry()), *WindowFrameString::decode(stored));
    } else {
      QCOMPARE(window->size(), QSize(640, 520));
      QTRY_COMPARE(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    }
  }

  void aUserResizeIsRememberedForTheNextWindow() {
    UserDefaults::standard().remove(TextToSpeechWindowSession::frameKey());
    QWidget* window = openReaderWindow()->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SessionTools::output(QStringLiteral("xdotool"),
                         {QStringLiteral("windowsize"), QString::number(window->winId()), QStringLiteral("700"),
                          QStringLiteral("560")});
    QTRY_COMPARE(window->size(), QSize(700, 560));
    const std::optional<QString> saved = UserDefaults::standard().stringValue(TextToSpeechWindowSession::frameKey());
    QVERIFY(saved);
    QCOMPARE(WindowFrameString::decode(*saved)->size(), QSizeF(700, 560));
  }

  void playIsHeardAndEndsAfterTheDrain() {
    ToolkitScreenReaderPresenter& presenter = ToolkitScreenReaderPresenter::shared();
    TextToSpeechWindowController* controller = openReaderWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    presenter.setDraftText(QStringLiteral("Testing the reader, one two three."));
    auto* speaking = controller->view()->findChild<QWidget*>(QStringLiteral("speakingBadge"));
    QVERIFY(speaking && !speaking->isVisible());
    MonitorRecording recording;
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(controller->view()->findChild<QAbstractButton*>(QStringLiteral("playButton")), Qt::LeftButton);
    QVERIFY(presenter.isSpeaking());
    QTRY_VERIFY(speaking->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!presenter.isSpeaking(), 15000);
    QVERIFY2(clock.elapsed() > 1200, qPrintable(QString::number(clock.elapsed())));  // after playback, not at once
    QVERIFY(!speaking->isVisible());
    const double rms = recording.loudestRms();
    QVERIFY2(rms > 300, qPrintable(QString::number(rms)));
  }

  // The window from the keyboard alone, under the platform slider and under High Contrast's own:
  // Tab goes Voice, Speed, on to the script and out of it again; the arrows, the page keys, Home
  // and End move the speed.
  void theKeyboardReachesTheSpeedAndLeavesTheScript_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("platform slider") << QStringLiteral("modern");
    QTest::newRow("high contrast slider") << QStringLiteral("highContrast");
  }
  void theKeyboardReachesTheSpeedAndLeavesTheScript() {
    QFETCH(QString, theme);
    AppSettings& settings = AppSettings::shared();
    const QString themeBefore = settings.uiTheme();
    const double rateBefore = settings.screenReaderRateMultiplier();
    auto restore = qScopeGuard([&] {
      settings.setUiTheme(themeBefore);
      settings.setScreenReaderRateMultiplier(rateBefore);
    });
    settings.setUiTheme(theme);
    settings.setScreenReaderRateMultiplier(1.0);
    TextToSpeechWindowController* controller = openReaderWindow();
    QWidget* window = controller->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto key = [](const char* name) {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QLatin1String(name)});
      QTest::qWait(60);
    };
    auto* voice = controller->view()->findChild<QWidget*>(QStringLiteral("voiceMenu"));
    auto* speed = controller->view()->findChild<QWidget*>(QStringLiteral("speedSlider"));
    auto* script = controller->view()->findChild<QPlainTextEdit*>(QStringLiteral("scriptEditor"));
    QVERIFY(voice && speed && script);
    script->setFocus(Qt::TabFocusReason);
    const QString text = script->toPlainText();
    key("Tab");
    QTRY_VERIFY2(QApplication::focusWidget() != script, "Tab stays in the script");
    QCOMPARE(script->toPlainText(), text);
    key("shift+Tab");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(script));

    voice->setFocus(Qt::TabFocusReason);
    key("Tab");
    QTRY_VERIFY2(speed->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QStringLiteral("Tab from Voice goes to ") +
                            (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"))));
    const struct {
      const char* key;
      double rate;
    } moves[] = {{"Right", 1.05}, {"Up", 1.1}, {"Left", 1.05}, {"End", 2.0}, {"Page_Down", 1.85}, {"Home", 0.5}, {"Down", 0.5}};
    for (const auto& move : moves) {
      key(move.key);
      QTRY_VERIFY2(std::abs(settings.screenReaderRateMultiplier() - move.rate) < 0.011,
                   qPrintable(QStringLiteral("%1: speed %2, not %3").arg(QLatin1String(move.key)).arg(settings.screenReaderRateMultiplier()).arg(move.rate)));
    }
  }

  // The voice list wears the theme and opens on the voice in use.
  void theVoiceMenuOpensOnTheCurrentVoiceInTheTheme() {
    AppSettings& settings = AppSettings::shared();
    const QString themeBefore = settings.uiTheme();
    const QString voiceBefore = settings.screenReaderVoiceIdentifier();
    auto restore = qScopeGuard([&] {
      settings.setUiTheme(themeBefore);
      settings.setScreenReaderVoiceIdentifier(voiceBefore);
    });
    settings.setUiTheme(QStringLiteral("highContrast"));
    TextToSpeechWindowController* controller = openReaderWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    auto* voice = controller->view()->findChild<QComboBox*>(QStringLiteral("voiceMenu"));
    QVERIFY(voice);
    if (voice->count() < 2) QSKIP("fewer than two voices here");
    const QString chosen = voice->itemData(1).toString();
    settings.setScreenReaderVoiceIdentifier(chosen);
    QTRY_COMPARE(voice->currentIndex(), 1);
    voice->showPopup();
    QWidget* list = voice->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QStringList problems;
    if (voice->view()->currentIndex().data(Qt::UserRole).toString() != chosen)
      problems << QStringLiteral("the list opens on %1").arg(voice->view()->currentIndex().data().toString());
    const QColor surface = list->palette().color(QPalette::Base);
    if (surface.lightness() >= 128) problems << QStringLiteral("its surface %1 stays light").arg(surface.name());
    // Another voice chosen from the list becomes the setting.
    QTest::keyClick(voice->view(), Qt::Key_Down);
    QTest::keyClick(voice->view(), Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    if (settings.screenReaderVoiceIdentifier() != voice->itemData(2).toString())
      problems << QStringLiteral("Down and Return choose %1").arg(settings.screenReaderVoiceIdentifier());
    for (const QString& problem : problems) qInfo().noquote() << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void escapeAndMinimisingStopSpeech() {
    ToolkitScreenReaderPresenter& presenter = ToolkitScreenReaderPresenter::shared();
    TextToSpeechWindowController* controller = openReaderWindow();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    presenter.setDraftText(QStringLiteral("A long sentence that would go on speaking for several seconds if left alone."));
    presenter.speak(presenter.draftText());
    QVERIFY(presenter.isSpeaking());
    QTest::keyClick(controller->view(), Qt::Key_Escape);
    QVERIFY(!presenter.isSpeaking());

    presenter.speak(presenter.draftText());
    QVERIFY(presenter.isSpeaking());
    window->showMinimized();
    QTRY_VERIFY(!presenter.isSpeaking());

    // Opening the window again stops what the toolkit started meanwhile.
    presenter.speak(presenter.draftText());
    openReaderWindow();
    QTRY_VERIFY(!presenter.isSpeaking());
  }

  void readSelectionSpeaksThePrimarySelection() {
    ToolkitScreenReaderPresenter& presenter = ToolkitScreenReaderPresenter::shared();
    TextToSpeechWindowController* controller = openReaderWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    XkbBellCounter bells;
    QVERIFY(bells.isReady());
    auto* readSelection = controller->view()->findChild<QAbstractButton*>(QStringLiteral("readSelectionButton"));

    setPrimarySelection("Selected words from another application.");
    QTest::mouseClick(readSelection, Qt::LeftButton);
    QTRY_VERIFY(presenter.isSpeaking());
    presenter.stop();

    setPrimarySelection(" \n  \n");
    QTest::mouseClick(readSelection, Qt::LeftButton);
    QTRY_COMPARE(bells.count(), 1);
    QTest::qWait(300);
    QCOMPARE(bells.count(), 1);
    QVERIFY(!presenter.isSpeaking());
  }

  void blankScriptRingsOnce() {
    ToolkitScreenReaderPresenter& presenter = ToolkitScreenReaderPresenter::shared();
    TextToSpeechWindowController* controller = openReaderWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
    XkbBellCounter bells;
    presenter.setDraftText(QStringLiteral("   \n\n  "));
    QTest::mouseClick(controller->view()->findChild<QAbstractButton*>(QStringLiteral("playButton")), Qt::LeftButton);
    QTRY_COMPARE(bells.count(), 1);
    QVERIFY(!presenter.isSpeaking());
    presenter.setDraftText(ToolkitScreenReaderPresenter::sampleText());
  }

  // The voice list, opened from the keyboard (Space on the picker), in each theme: a list that
  // scrolls inside the window's height (not a menu that fills the screen in columns), its
  // current row one flat fill of the theme's highlight that the voice's name reads on.
  void theVoiceListFitsTheWindowAndReads_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theVoiceListFitsTheWindowAndReads() {
    QFETCH(QString, theme);
    AppSettings& settings = AppSettings::shared();
    // The application's look, as at start-up: every window themed, drop-downs in their colours.
    ThemedRoot::installOnEveryWindow(settings);
    const QString themeBefore = settings.uiTheme();
    auto restore = qScopeGuard([&] { settings.setUiTheme(themeBefore); });
    settings.setUiTheme(theme);
    if (ToolkitScreenReaderPresenter::shared().availableVoices().size() < 2) QSKIP("fewer than two voices here");
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    TextToSpeechWindowController* controller = openReaderWindow();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::qWait(300);
    QWidget* voice = window->findChild<QWidget*>(QStringLiteral("voiceMenu"));
    QVERIFY(voice);
    QStringList problems;
    bool inspected = false;
    // A menu runs its own loop until it closes: what it shows is read from inside that loop, once
    // it has been shown a moment.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(300);
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
      QWidget* list = QApplication::activePopupWidget();
      if (!list && waited.elapsed() < 5000) return;
      poll.stop();
      inspected = true;
      if (!list) {
        problems << QStringLiteral("Space opens no list");
        return;
      }
      QTest::qWait(300);
      const QRect frame = list->geometry();
      if (frame.height() > window->height())
        problems << QStringLiteral("the list is %1 px tall in a window of %2").arg(frame.height()).arg(window->height());
      QScreen* screen = list->screen();
      const QImage image = screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                              frame.width(), frame.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
        image.save(QStringLiteral("%1/%2-voice-list.png").arg(dir, theme));
      // The current row: the widest run of rows, away from the edge, whose colour is the theme's
      // highlight (far from the list's own ground).
      const QColor ground = PixelContrast::dominantColour(image, image.rect().adjusted(3, 3, -3, -3));
      // A line of the current row is mostly its fill (the name's letters aside); the fill of each
      // line is its commonest colour, left of where a scroll bar may stand.
      const int across = image.width() * 2 / 3;
      auto fillOf = [&](int y) { return PixelContrast::dominantColour(image, QRect(3, y, across, 1)); };
      int top = -1, bottom = -1;
      for (int y = 2; y < image.height() - 2; ++y) {
        const bool lit = ThemePaint::contrastRatio(fillOf(y), ground) >= 1.5;
        if (lit && top < 0) top = y;
        if (lit) bottom = y;
        if (!lit && top >= 0) break;
      }
      if (top < 0) {
        problems << QStringLiteral("no current row shows");
        return;
      }
      const QRect row(3, top, across, bottom - top + 1);
      QColor lightest = fillOf(top), darkest = lightest;
      for (int y = top; y <= bottom; ++y) {
        const QColor c = fillOf(y);
        if (c.lightness() > lightest.lightness()) lightest = c;
        if (c.lightness() < darkest.lightness()) darkest = c;
      }
      if (ThemePaint::contrastRatio(lightest, darkest) > 1.05)
        problems << QStringLiteral("the current row shades from %1 to %2").arg(lightest.name(), darkest.name());
      const QColor fill = PixelContrast::dominantColour(image, row);
      if (const double text = PixelContrast::strongestContrast(image, row, fill); text < ratio)
        problems << QStringLiteral("the current voice's name at %1:1 on %2").arg(text, 0, 'f', 2).arg(fill.name());
      list->close();
    });
    voice->setFocus(Qt::TabFocusReason);
    poll.start();
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(inspected, 10000);
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
    QTest::qWait(100);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }
};

QUILLORA_TEST_MAIN(TextToSpeechWindowSessionTest)
#include "test_text_to_speech_window_session.moc"
