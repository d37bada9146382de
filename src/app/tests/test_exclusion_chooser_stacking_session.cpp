// The application chooser, the folder chooser and an alert opened while Text to
// Speech is pinned above other windows: the window manager stacks each above the pinned window,
// where the user who asked for it can see and answer it. Run in the X11 session and, by hand, in the Wayland
// desktops' sessions (scripts/test-session run --wayland [--desktop gnome]).
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "capture_targets/views/application_chooser.h"
#include "capture_targets/views/running_launchers_sheet.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/desktop/widgets_file_chooser.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "tools/speech/views/text_to_speech_window_controller.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <memory>

namespace {

// Bottom to top, as the window manager has them.
QList<quint32> stackingOrder() {
  QList<quint32> ids;
  const QString line = XSessionTools::rootProperty(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
  for (const QString& part : line.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    ids << part.trimmed().toUInt(nullptr, 16);
  return ids;
}

enum class Chooser { application, folder, alert };

QWidget* openChooser(Chooser kind) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    switch (kind) {
      case Chooser::application:
        if (qobject_cast<ApplicationChooser*>(top)) return top;
        break;
      case Chooser::folder:
        if (qobject_cast<QFileDialog*>(top)) return top;
        break;
      case Chooser::alert:
        if (qobject_cast<QMessageBox*>(top)) return top;
        break;
    }
  }
  return nullptr;
}

}  // namespace

class ExclusionChooserStackingSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    // The settings pages come with the recording engines.
    m_hooks.prepareRecordingOutputAccess();
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    if (TextToSpeechWindowController* controller = TextToSpeechWindowController::current()) {
      QPointer<TextToSpeechWindowController> closing(controller);
      controller->window()->close();
      QTRY_VERIFY(!closing);
    }
    m_home.reset();
  }

  void theChooserOpensAboveAPinnedTextToSpeechWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("application chooser") << int(Chooser::application);
    QTest::newRow("folder chooser") << int(Chooser::folder);
    QTest::newRow("alert") << int(Chooser::alert);
  }
  void theChooserOpensAboveAPinnedTextToSpeechWindow() {
    QFETCH(int, kind);
    const auto chooserKind = Chooser(kind);
    const bool folder = chooserKind == Chooser::folder;
    WidgetsFileChooser openPanels;
    FileChooser::install(&openPanels);
    WidgetsAlertPresenter alerts;
    AlertPresenter::install(&alerts);
    auto restore = qScopeGuard([] {
      FileChooser::install(nullptr);
      AlertPresenter::install(nullptr);
    });
    TextToSpeechWindowController* speech = TextToSpeechWindowController::currentOrNew();
    speech->present();
    QWidget* reader = speech->window();
    QVERIFY(QTest::qWaitForWindowExposed(reader));
    const quint32 readerId = quint32(reader->winId());
    // The reader opens pinned.
    QTRY_VERIFY(XSessionTools::xprop(readerId, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));

    MenuBarManager::shared().openSettingsWindow(folder ? SettingsTab::saveLocation : SettingsTab::screenshots);
    QWidget* settings = MenuBarManager::shared().settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QTest::qWait(300);
    std::optional<int> answer;
    if (chooserKind == Chooser::folder) {
      // "Choose Default Folder…": a file dialog the settings window is the parent of.
      const QString name = QStringLiteral("chooseDefaultRecordingsFolder");
      QTRY_VERIFY(settings->findChild<SelectableOptionButton*>(name));
      settings->findChild<SelectableOptionButton*>(name)->click();
    } else if (chooserKind == Chooser::alert) {
      // A question of the application's, asked while the reader is pinned.
      AlertRequest request;
      request.title = QStringLiteral("Clear recent captures?");
      request.message = QStringLiteral("The files stay where they are.");
      request.buttons = {QStringLiteral("Clear"), QStringLiteral("Cancel")};
      request.cancelButton = 1;
      request.defaultButton = 1;
      AlertPresenter::current().present(request, [&answer](int button) { answer = button; });
    } else
      openApplicationChooser(settings);
    QTRY_VERIFY_WITH_TIMEOUT(openChooser(chooserKind) != nullptr, 5000);
    QWidget* chooser = openChooser(chooserKind);
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    const quint32 chooserId = quint32(chooser->winId());

    // Above the pinned reader once the window manager has placed it.
    QTRY_VERIFY2_WITH_TIMEOUT(stackingOrder().indexOf(chooserId) > stackingOrder().indexOf(readerId) &&
                                  stackingOrder().indexOf(readerId) >= 0,
                              qPrintable(QStringLiteral("stacking %1: chooser 0x%2, reader 0x%3")
                                             .arg(XSessionTools::rootProperty(QStringLiteral("_NET_CLIENT_LIST_STACKING")))
                                             .arg(chooserId, 0, 16)
                                             .arg(readerId, 0, 16)),
                              5000);
    if (const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS"); !dir.isEmpty())
      chooser->screen()->grabWindow(0).save(dir + QStringLiteral("/%1-over-pinned-reader.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    // And it is the window the keyboard reaches.
    QTRY_VERIFY(chooser->isActiveWindow());

    QTest::keyClick(chooser, Qt::Key_Escape);
    QTRY_VERIFY(!openChooser(chooserKind));
    if (chooserKind == Chooser::alert) QCOMPARE(answer, std::optional<int>(1));
  }

 private:
  // "Add…" of the capture exclusions opens the application chooser.
  static void openApplicationChooser(QWidget* settings) {
    // The tab's page is made once the window is on screen.
    QTRY_VERIFY_WITH_TIMEOUT(settings->findChild<WindowCaptureExclusionManager*>(), 5000);
    auto* editor = settings->findChild<WindowCaptureExclusionManager*>();
    for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget())
      if (auto* page = qobject_cast<QScrollArea*>(w)) page->ensureWidgetVisible(editor->addButton());
    QTest::qWait(200);
    if (editor->addButton()->isEnabled()) {
      editor->addButton()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(editor->addButton(), Qt::Key_Space);
    } else {
      // A Wayland desktop leaves no application out of its pictures, and the list's button is off
      // there: the same chooser opens from the game launcher's "Choose…".
      LauncherPickers::presentLauncherOpenPanel(AppSettings::shared());
    }
  }

  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(ExclusionChooserStackingSessionTest)
#include "test_exclusion_chooser_stacking_session.moc"
