// Media Studio (both modes, its batch queue empty) and the Quillora Tools window as a user meets
// them in each of the seven interface themes, at one and at twice the interface scale: no text
// cut (the empty queue's wrapped hint down to its last line's descenders), every text readable,
// and the pin button's tile drawn whole inside the button.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QCursor>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

QString grabPrefix(const QString& theme, const QString& scale, const QString& what) {
  const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS");
  if (dir.isEmpty()) return {};
  QDir().mkpath(dir);
  return QStringLiteral("%1/%2-%3x-%4").arg(dir, theme, scale, what);
}

}  // namespace

class ToolWindowsFitSessionTest : public QObject {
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
    if (QWidget* studio = mediaStudioWindow()) studio->close();
    QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    FitProbe::settle(200);
    m_home.reset();
  }

  void everyTextAndThePinButtonShowWhole_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"1", "2"})
      for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
        QTest::addRow("%s %s×", theme, scale) << QString::fromLatin1(theme) << QString::fromLatin1(scale);
  }
  void everyTextAndThePinButtonShowWhole() {
    QFETCH(QString, theme);
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_tool_windows_fit_session", scale);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    QStringList problems;
    auto inspect = [&](QWidget* window, const QString& what) {
      QVERIFY(QTest::qWaitForWindowExposed(window));
      FitProbe::settle(300);
      for (const QString& problem : FitProbe::inspect(window, ratio, grabPrefix(theme, scale, what), ratio))
        problems << what + QStringLiteral(": ") + problem;
      const QList<QuilloraWindowPinControl*> pins = window->findChildren<QuilloraWindowPinControl*>();
      if (pins.size() != 1) problems << what + QStringLiteral(": %1 pin buttons").arg(pins.size());
      for (QuilloraWindowPinControl* pin : pins)
        for (const QString& problem : FitProbe::tileFit(pin, window)) problems << what + QStringLiteral(": ") + problem;
    };

    openMediaStudioWindow(MediaStudioMode::batch);
    QWidget* studio = mediaStudioWindow();
    QVERIFY(studio);
    inspect(studio, QStringLiteral("media-studio-batch"));
    // At its narrowest the queue's hint wraps: every line in sight down to its descenders.
    const QSize size = studio->size();
    studio->resize(studio->minimumSize());
    QTRY_COMPARE(studio->size(), studio->minimumSize());
    inspect(studio, QStringLiteral("media-studio-batch-narrowest"));
    studio->resize(size);
    openMediaStudioWindow(MediaStudioMode::archive);
    inspect(studio, QStringLiteral("media-studio-archive"));
    studio->close();

    QuilloraToolsLauncherWindowController::showLauncher(true);
    QuilloraToolsLauncherWindowController* launcher = QuilloraToolsLauncherWindowController::shared();
    QVERIFY(launcher && launcher->window());
    inspect(launcher->window(), QStringLiteral("tools"));
    QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    FitProbe::settle(100);

    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << theme << scale << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + QStringLiteral(" problems:\n") +
                                            problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(ToolWindowsFitSessionTest)
#include "test_tool_windows_fit_session.moc"
