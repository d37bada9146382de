// The dialogs a settings page opens read as the pages do, in each of the seven interface themes:
// every text at 4.5:1 (7:1 under High Contrast) on their own surfaces, placeholders included.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "capture_targets/views/application_chooser.h"
#include "guide/contents/views/about_uninstall_first_step_view.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStyle>
#include <QtTest>
#include <memory>

class DialogContrastSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }

  void theExclusionChooserReads_data() { FitProbe::addThemeRows(); }
  void theExclusionChooserReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double headerContrast = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    QPointer<ApplicationChooser> chooser = ApplicationChooser::present(
        window, QStringLiteral("Add Application"), QStringLiteral("Choose an application to leave out of screenshots."),
        [](const std::optional<QString>&) {});
    QVERIFY(chooser);
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    const QStringList problems = FitProbe::inspect(
        chooser, headerContrast, dir.isEmpty() ? QString() : dir + QLatin1Char('/') + theme + QStringLiteral("-chooser"), headerContrast);
    // The dialog wears the theme: High Contrast's dark surface, and a placeholder that reads on
    // the field as a title does.
    const QImage picture = chooser->grab().toImage();
    const QColor surface = picture.pixelColor(picture.width() - 4, picture.height() / 2);
    auto* search = chooser->findChild<QLineEdit*>(QStringLiteral("applicationChooserSearch"));
    QVERIFY(search);
    const QColor placeholder = search->palette().color(QPalette::PlaceholderText);
    const QColor field = search->palette().color(QPalette::Base);
    QStringList own;
    if (theme == QLatin1String("highContrast") && surface.lightness() >= 128)
      own << QStringLiteral("the dialog stays light (%1) under High Contrast").arg(surface.name());
    if (FitProbe::contrast(placeholder, field) < headerContrast)
      own << QStringLiteral("the placeholder %1 on %2 reads at %3:1")
                 .arg(placeholder.name(), field.name())
                 .arg(FitProbe::contrast(placeholder, field), 0, 'f', 2);
    // The field and the list show their edges at 3:1 on the dialog, the field also while another
    // control has the focus.
    auto* list = chooser->findChild<QAbstractItemView*>();
    QVERIFY(list);
    for (const bool focusOnList : {false, true}) {
      if (focusOnList) list->setFocus(Qt::TabFocusReason);
      FitProbe::settle(100);
      const QImage now = chooser->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (QWidget* control : {static_cast<QWidget*>(search), static_cast<QWidget*>(list)}) {
        const QRect full(control->mapTo(chooser, QPoint(0, 0)), control->size());
        const QColor ground = PixelContrast::groundAround(now, full);
        const QRect leftEdge(full.left(), full.top() + 6, 2, full.height() - 12);
        if (const double edge = PixelContrast::strongestContrast(now, leftEdge, ground); edge < 3.0)
          own << QStringLiteral("the %1's edge at %2:1 on %3%4")
                     .arg(control == search ? QStringLiteral("search field") : QStringLiteral("list"))
                     .arg(edge, 0, 'f', 2)
                     .arg(ground.name(), focusOnList ? QStringLiteral(" (the list focused)") : QString());
      }
    }
    chooser->reject();
    FitProbe::settle(100);
    const QStringList all = problems + own;
    for (const QString& problem : all) qInfo().noquote() << theme << problem;
    QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char('\n'))));
  }

  // The uninstall prompt, unticked and ticked (its "Continue" enabled): every text reads, and the
  // check box's edge and tick stand out from the window at 3:1.
  void theUninstallPromptReads_data() { FitProbe::addThemeRows(); }
  void theUninstallPromptReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    auto state = std::make_shared<AboutUninstallSessionState>();
    GuideWindowController* controller = GuideWindowController::show(
        GuideWindowID::aboutUninstall, std::nullopt, std::nullopt,
        [state](GuideWindowSession& session) { session.setAboutUninstallState(state); });
    QVERIFY(controller);
    QWidget* window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* prompt = window->findChild<AboutUninstallFirstStepView*>();
    QVERIFY(prompt);
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems;
    for (const bool ticked : {false, true}) {
      prompt->understandToggle()->setChecked(ticked);
      FitProbe::settle(100);
      const QString grab = dir.isEmpty() ? QString() : QStringLiteral("%1/%2-uninstall-%3").arg(dir, theme, ticked ? "ticked" : "unticked");
      for (const QString& problem : FitProbe::inspect(window, ratio, grab, ratio))
        problems << (ticked ? QStringLiteral("ticked: ") : QStringLiteral("unticked: ")) + problem;
      // The box: the indicator at the toggle's left end.
      QCheckBox* box = prompt->understandToggle();
      const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
      const QRect indicator(box->mapTo(window, QPoint(0, (box->height() - side) / 2)), QSize(side + 2, side));
      const QColor ground = PixelContrast::groundAround(image, QRect(box->mapTo(window, QPoint(0, 0)), box->size()));
      if (const double edge = PixelContrast::strongestContrast(image, indicator, ground); edge < 3.0)
        problems << QStringLiteral("the check box's edge at %1:1 on %2").arg(edge, 0, 'f', 2).arg(ground.name());
    }
    window->close();
    FitProbe::settle(100);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The questions "Continue to uninstall" leads to: the alert reads as the prompt does.
  void theUninstallQuestionReads_data() { FitProbe::addThemeRows(); }
  void theUninstallQuestionReads() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    const double ratio = theme == QLatin1String("highContrast") ? 7.0 : 4.5;
    AlertRequest request;
    request.title = QStringLiteral("Are you sure?");
    request.message = QStringLiteral("This will remove Quillora, its preferences, and its support files from this computer.");
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Uninstall")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructiveButton = 1;
    request.style = AlertRequest::Style::critical;
    // The application's presenter, as it runs.
    WidgetsAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    auto restore = qScopeGuard([] { AlertPresenter::install(nullptr); });
    std::optional<int> answer;
    AlertPresenter::current().present(request, [&answer](int button) { answer = button; });
    auto shownBox = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
      return static_cast<QMessageBox*>(nullptr);
    };
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = shownBox()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    FitProbe::settle(300);
    const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS");
    QStringList problems =
        FitProbe::inspect(box, ratio, dir.isEmpty() ? QString() : QStringLiteral("%1/%2-uninstall-question").arg(dir, theme), ratio);
    const QImage picture = box->grab().toImage();
    const QColor surface = picture.pixelColor(picture.width() - 4, picture.height() / 2);
    if (theme == QLatin1String("highContrast") && surface.lightness() >= 128)
      problems << QStringLiteral("the alert stays light (%1) under High Contrast").arg(surface.name());
    box->reject();
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, 0);
    for (const QString& problem : problems) qInfo().noquote() << theme << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(DialogContrastSessionTest)
#include "test_dialog_contrast_session.moc"
