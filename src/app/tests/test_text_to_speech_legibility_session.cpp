// The Text to Speech window as a reader meets it in each of the seven interface themes: every text
// reads at 4.5:1 on what it is drawn on (7:1 under high contrast) and nothing is cut; the
// voice picker's edge and arrow and the speed slider's unfilled track stand out at 3:1 from what
// they sit on.
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/speech/engine/speech_engine.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "tools/speech/views/text_to_speech_window_controller.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QImage>
#include <QPointer>
#include <QtTest>
#include <memory>

class TextToSpeechLegibilitySessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    QCursor::setPos(3800, 1060);
    // The window as a user sees it, with the installed voices listed and chosen, not a mute one.
    QVERIFY2(!SpeechEngines::availableVoices().isEmpty(), "no voices: the synthesizer is missing");
  }
  void cleanupTestCase() {
    if (TextToSpeechWindowController* controller = TextToSpeechWindowController::current()) {
      QPointer<TextToSpeechWindowController> closing(controller);
      controller->window()->close();
      QTRY_VERIFY(!closing);
    }
    m_home.reset();
  }

  void everyTextReads_data() { FitProbe::addThemeRows(); }
  void everyTextReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
    controller->present();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    const QStringList problems = FitProbe::inspect(
        window, ratio, dir.isEmpty() ? QString() : dir + QLatin1Char('/') + theme + QStringLiteral("-speech"), ratio);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // Why "Get more voices" opened nothing (here: its page could not be written) reads, and fits,
  // in every theme.
  void theVoicesPageProblemReads_data() { FitProbe::addThemeRows(); }
  void theVoicesPageProblemReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(QDir().mkpath(cache));
    QDir(cache + QStringLiteral("/help")).removeRecursively();
    QFile blocker(cache + QStringLiteral("/help"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto unblock = qScopeGuard([&blocker] { blocker.remove(); });
    TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
    controller->present();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* more = window->findChild<QAbstractButton*>(QStringLiteral("moreVoicesButton"));
    QVERIFY(more);
    more->click();
    auto* problem = window->findChild<QLabel*>(QStringLiteral("moreVoicesProblem"));
    QVERIFY(problem);
    QTRY_VERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(QLatin1String("could not be written")), qPrintable(problem->text()));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    const QStringList problems = FitProbe::inspect(
        window, ratio, dir.isEmpty() ? QString() : dir + QLatin1Char('/') + theme + QStringLiteral("-voices-problem"), ratio);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  void theControlsShowInEveryTheme_data() { FitProbe::addThemeRows(); }
  void theControlsShowInEveryTheme() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    AppSettings::shared().setScreenReaderRateMultiplier(1.0);
    TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
    controller->present();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FitProbe::settle(300);
    QWidget* voice = window->findChild<QWidget*>(QStringLiteral("voiceMenu"));
    QWidget* slider = window->findChild<QWidget*>(QStringLiteral("speedSlider"));
    QVERIFY(voice && slider);
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    const QRect picker = inWindow(voice);
    const QRect track = inWindow(slider);
    // The slider stands at a third of its range: the unfilled track lies in its right half.
    const QList<std::tuple<QString, QRect, QRect>> parts{
        {QStringLiteral("voice picker's left edge"), picker, QRect(picker.left(), picker.top() + 4, 3, picker.height() - 8)},
        {QStringLiteral("voice picker's top edge"), picker, QRect(picker.left() + 8, picker.top(), picker.width() / 2, 3)},
        {QStringLiteral("voice picker's arrow"), picker, QRect(picker.right() - 30, picker.top() + 3, 27, picker.height() - 6)},
        {QStringLiteral("speed slider's unfilled track"), track,
         QRect(track.left() + track.width() * 6 / 10, track.top(), track.width() * 4 / 10 - 4, track.height())}};
    QStringList problems;
    for (const auto& [what, control, area] : parts) {
      const QColor ground = PixelContrast::groundAround(image, control);
      const double ratio = PixelContrast::strongestContrast(image, area, ground);
      if (ratio < 3.0) problems << QStringLiteral("%1: %2:1 on %3").arg(what).arg(ratio, 0, 'f', 2).arg(ground.name());
    }
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // Read Selection, Play and Stop are the theme's own buttons, their labels kept clear of the edge;
  // in every theme that edge stands out from the window at 3:1.
  void theActionButtonsAreTheThemes_data() { FitProbe::addThemeRows(); }
  void theActionButtonsAreTheThemes() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    TextToSpeechWindowController* controller = TextToSpeechWindowController::currentOrNew();
    controller->present();
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FitProbe::settle(300);
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList problems;
    for (const char* name : {"readSelectionButton", "playButton", "stopButton"}) {
      QWidget* button = window->findChild<QWidget*>(QLatin1String(name));
      QVERIFY2(button && button->isVisible(), name);
      const QRect box(button->mapTo(window, QPoint(0, 0)), button->size());
      const QColor ground = PixelContrast::groundAround(image, box);
      // From the button's side to where a theme's plate (drawn inside its shadow) begins.
      const QRect leftEdge(box.left(), box.top() + box.height() / 3, 10, box.height() / 3);
      const double edge = PixelContrast::strongestContrast(image, leftEdge, ground);
      if (edge < 3.0)
        problems << QStringLiteral("%1 edge: %2:1 on %3").arg(QLatin1String(name)).arg(edge, 0, 'f', 2).arg(ground.name());
      // The label's ink: columns of the middle band that stand out from the button's own fill. An
      // inked run that starts at either side is the button's edge: the label's room is measured
      // from inside it.
      const QRect inner = box.adjusted(4, box.height() / 3, -4, -box.height() / 3);
      const QColor fill = PixelContrast::dominantColour(image, inner);
      QList<bool> inked;
      for (int x = inner.left(); x <= inner.right(); ++x)
        inked << (PixelContrast::strongestContrast(image, QRect(x, inner.top(), 1, inner.height()), fill) >= 2.0);
      qsizetype from = 0, to = inked.size() - 1;
      const auto edgeRun = [&](qsizetype start, int step) {
        qsizetype i = start;
        while (i >= 0 && i < inked.size() && !inked.at(i) && std::abs(i - start) < 8) i += step;  // the shadow's room
        if (i < 0 || i >= inked.size() || !inked.at(i) || std::abs(i - start) >= 8) return start;
        while (i >= 0 && i < inked.size() && inked.at(i)) i += step;
        return i;
      };
      from = edgeRun(0, 1);
      to = edgeRun(inked.size() - 1, -1);
      int first = -1, last = -1;
      for (qsizetype i = from; i <= to && i < inked.size(); ++i)
        if (inked.at(i)) {
          if (first < 0) first = int(i);
          last = int(i);
        }
      const int gap = first < 0 ? 0 : int(std::min(first - from, to - last));
      if (gap < 8) problems << QStringLiteral("%1 label: %2 px from its edge").arg(QLatin1String(name)).arg(gap);
    }
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(TextToSpeechLegibilitySessionTest)
#include "test_text_to_speech_legibility_session.moc"
