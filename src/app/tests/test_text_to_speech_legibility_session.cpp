// The Text to Speech window as a reader meets it in each of the seven interface themes: every text
// reads at 4.5:1 on what it is drawn on (titles 7:1 under high contrast) and nothing is cut.
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "tools/speech/views/text_to_speech_window_controller.h"

#include <QCursor>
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
    const QStringList problems =
        FitProbe::inspect(window, theme == QLatin1String("highContrast") ? 7.0 : 4.5,
                          dir.isEmpty() ? QString() : dir + QLatin1Char('/') + theme + QStringLiteral("-speech"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(TextToSpeechLegibilitySessionTest)
#include "test_text_to_speech_legibility_session.moc"
