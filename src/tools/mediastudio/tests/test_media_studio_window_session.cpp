// The Media Studio window as its doors open it: one window, its modes, the archiver's menu bar.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_main_menu_controller.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "platform/testing/session_tools.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"
#include "ui/kit/views/tools_action_bar.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "platform/testing/test_environment.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QMenuBar>
#include <QtTest>

namespace {

MediaStudioHostView* studioHost() {
  return mediaStudioWindow() ? mediaStudioWindow()->findChild<MediaStudioHostView*>() : nullptr;
}

QAction* studioMenuItem(QMenuBar* bar, const QString& menu, const QString& item) {
  for (QAction* top : bar->actions())
    if (top->text() == menu && top->menu())
      for (QAction* action : top->menu()->actions())
        if (action->text() == item) return action;
  return nullptr;
}

}  // namespace

class TestMediaStudioWindowSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // At 1, 1.5 and twice the interface scale a 1920 × 1080 screen is 1920 × 1080, 1280 × 720 and
  // 960 × 540: the window opens inside the screen's available area all the same, title bar and
  // bottom on the screen. The scale is the process's, so a child of this test opens it.
  void theWindowOpensInsideTheScreenAtEveryScale_data() {
    QTest::addColumn<QString>("scale");
    QTest::newRow("1×") << "1";
    QTest::newRow("1.5×") << "1.5";
    QTest::newRow("2×") << "2";
  }
  void theWindowOpensInsideTheScreenAtEveryScale() {
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_media_studio_window_session", scale);
    openMediaStudioWindow(MediaStudioMode::archive);
    QWidget* window = mediaStudioWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QTest::qWait(300);
    const QRect area = window->screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(window->frameGeometry()) && area.contains(window->geometry()),
                              qPrintable(QStringLiteral("window %1,%2 %3×%4 on %5,%6 %7×%8")
                                             .arg(window->frameGeometry().x())
                                             .arg(window->frameGeometry().y())
                                             .arg(window->frameGeometry().width())
                                             .arg(window->frameGeometry().height())
                                             .arg(area.x())
                                             .arg(area.y())
                                             .arg(area.width())
                                             .arg(area.height())),
                              5000);
    // To look at: the window in every interface theme.
    if (qEnvironmentVariableIsSet("QUILLORA_TEST_GRABS")) {
      AppSettings& settings = AppSettings::shared();
      const QString was = settings.uiTheme();
      for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
        settings.setUiTheme(QString::fromLatin1(theme));
        QTest::qWait(200);
        window->grab().save(QStringLiteral("/tmp/media-studio-archive-%1-%2.png").arg(scale, QString::fromLatin1(theme)));
      }
      settings.setUiTheme(was);
    }
    window->close();
  }

  void oneWindowServesEveryDoorAndShowsTheArchiverMenuOnlyInArchiveMode() {
    openMediaStudioWindow(MediaStudioMode::archive);
    QWidget* window = mediaStudioWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Media Studio — Archive"));
    QCOMPARE(UserDefaults::standard().stringValue("MediaStudioLastMode"), std::optional<QString>("archive"));
    MediaStudioHostView* host = studioHost();
    QCOMPARE(host->currentModeView(), static_cast<QWidget*>(host->archiveMode()));
    QTRY_VERIFY(host->menuBar() && host->menuBar()->isVisible());
    QCOMPARE(studioMenuItem(host->menuBar(), "File", "Create Archive…")->shortcut(), QKeySequence("Ctrl+N"));

    // Another window takes the focus: the bar stays, and nothing under it moves.
    const int contentTop = host->archiveMode()->mapToGlobal(QPoint(0, 0)).y();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Elsewhere"));
    other.resize(200, 120);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QTRY_VERIFY(!window->isActiveWindow());
    QTest::qWait(200);
    QVERIFY(host->menuBar() && host->menuBar()->isVisible());
    QCOMPARE(host->archiveMode()->mapToGlobal(QPoint(0, 0)).y(), contentTop);
    other.close();
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QCOMPARE(host->archiveMode()->mapToGlobal(QPoint(0, 0)).y(), contentTop);

    // Batch, by the switcher: the bar goes, the choice is remembered.
    host->modeSwitcher()->segment(0)->click();
    QCOMPARE(MediaStudioSession::shared().mode(), MediaStudioMode(MediaStudioMode::batch));
    QCOMPARE(UserDefaults::standard().stringValue("MediaStudioLastMode"), std::optional<QString>("batch"));
    QVERIFY(!ArchiverMainMenuController::shared().isActive());
    QTRY_VERIFY(!host->menuBar());
    QCOMPARE(window->windowTitle(), QStringLiteral("Media Studio — Batch"));

    // Closed and opened again: the same window with the same hosted views (the batch queue).
    BatchModeView* batch = host->batchMode();
    window->close();
    QVERIFY(!window->isVisible());
    openMediaStudioWindow(MediaStudioMode::lastUsed);
    QCOMPARE(mediaStudioWindow(), window);
    QCOMPARE(studioHost()->batchMode(), batch);
    QCOMPARE(studioHost()->currentModeView(), static_cast<QWidget*>(batch));

    // Archive again while open in batch: the bar comes back; leaving the window takes it away.
    openMediaStudioWindow(MediaStudioMode::archive);
    QTRY_VERIFY(ArchiverMainMenuController::shared().isActive());
    window->close();
    QVERIFY(!ArchiverMainMenuController::shared().isActive());
  }

  // The modes are switched as a window's tabs are, from whatever control has the keyboard: the
  // output format list (which pages through its formats) keeps its format.
  void ctrlTabAndCtrlPageKeysSwitchTheModeFromAnyControl() {
    openMediaStudioWindow(MediaStudioMode::batch);
    QWidget* window = mediaStudioWindow();
    QVERIFY(window);
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    MediaStudioHostView* host = studioHost();
    auto* format = host->batchMode()->findChild<QComboBox*>();
    QVERIFY(format);
    const struct {
      const char* keys;
      MediaStudioMode::Value mode;
    } steps[] = {{"ctrl+Next", MediaStudioMode::archive}, {"ctrl+Prior", MediaStudioMode::batch},
                 {"ctrl+Tab", MediaStudioMode::archive}, {"ctrl+shift+Tab", MediaStudioMode::batch}};
    for (const auto& step : steps) {
      if (MediaStudioSession::shared().mode() == MediaStudioMode::batch) format->setFocus(Qt::TabFocusReason);
      const int formatBefore = format->currentIndex();
      QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(step.keys)});
      QTRY_VERIFY2(MediaStudioSession::shared().mode() == MediaStudioMode(step.mode), step.keys);
      QCOMPARE(format->currentIndex(), formatBefore);
    }
    window->close();
  }

  // The capture history picker hands the keyboard back to the button that opened it, with its
  // ring showing, whether it closes by Escape or by Return adding what is ticked (the queue then
  // changes and the window's buttons are laid out anew).
  // Opened by any door, the window has the keyboard on one of its mode's controls.
  void theWindowOpensWithAControlFocused() {
    for (MediaStudioMode mode : {MediaStudioMode::batch, MediaStudioMode::archive}) {
      openMediaStudioWindow(mode);
      QWidget* window = mediaStudioWindow();
      QVERIFY(window);
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window));
      QTRY_VERIFY(QApplication::focusWidget() && studioHost()->currentModeView()->isAncestorOf(QApplication::focusWidget()));
      window->close();
      QTest::qWait(100);
    }
  }

  void theKeyboardComesBackToAddImagesWhenThePickerCloses() {
    TestEnvironment::IsolatedHome home;
    ThemedFocusRing::install();
    ReadingOrderFocusChain::install();  // as the application's windows have it
    BatchCaptureHistoryPickerSheet::registerContent();
    QDir captures(home.filePath(QStringLiteral("captures")));
    QVERIFY(captures.mkpath(QStringLiteral(".")));
    for (const char* name : {"alpha.png", "beta.png"}) {
      QImage picture(160, 100, QImage::Format_RGB32);
      picture.fill(QColor(40, 120, 200));
      const QString path = captures.filePath(QString::fromLatin1(name));
      QVERIFY(picture.save(path));
      QVERIFY(LogManager::shared().addEvent(path, LogManager::EventType::screenshot));
    }
    const auto key = [](const char* keys) {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                                       QString::fromLatin1(keys)});
      QTest::qWait(150);
    };
    openMediaStudioWindow(MediaStudioMode::batch);
    QWidget* window = mediaStudioWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    BatchModeView* batch = studioHost()->batchMode();
    const auto choose = [batch]() -> QWidget* { return batch->actionBar()->chooseButton(); };
    auto* format = batch->findChild<QComboBox*>();
    format->setFocus(Qt::TabFocusReason);
    key("Tab");
    QCOMPARE(QApplication::focusWidget(), choose());

    for (const char* closing : {"Escape", "Return"}) {
      key("space");
      QPointer<QWidget> picker;
      QTRY_VERIFY((picker = GuideWindowController::windowFor(GuideWindowID::batchCaptureHistoryPicker)) &&
                  picker->isActiveWindow());
      if (qstrcmp(closing, "Return") == 0) {
        auto* list = picker->findChild<QListWidget*>(QStringLiteral("batchPickerList"));
        QTRY_VERIFY(list && list->count() > 0);
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(0);
        key("space");
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
      }
      key(closing);
      QTRY_VERIFY(!picker || !picker->isVisible());
      QTRY_VERIFY(window->isActiveWindow());
      QTRY_VERIFY2(QApplication::focusWidget() == choose(),
                   qPrintable(QStringLiteral("after %1 the focus is on %2").arg(QString::fromLatin1(closing),
                       QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) +
                                                         QLatin1Char(' ') + QApplication::focusWidget()->accessibleName()
                                                   : QStringLiteral("nothing"))));
      QTRY_COMPARE(ThemedFocusRing::ringedWidget(), choose());
    }
    QCOMPARE(batch->model().imageQueue().size(), 1);
    window->close();
  }

  // Media Studio closed while its archive mode extracts: the extraction goes on to its end, which
  // one desktop notice tells, naming the folder the files went to.
  void anExtractionGoesOnAfterTheWindowClosesAndEndsWithOneNotice() {
    const QString source = QDir::home().filePath("studio-src/words");
    QDir().mkpath(source);
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import random, sys\n"
                                      "rng = random.Random(5)\n"
                                      "words = [('w%d' % i).encode() for i in range(2000)]\n"
                                      "for n in range(12):\n"
                                      "    with open('%s/part%d.txt' % (sys.argv[1], n), 'wb') as out:\n"
                                      "        out.write(b' '.join(rng.choice(words) for _ in range(500000)))\n",
                                      source});
    QVERIFY(python.waitForFinished(120000) && python.exitCode() == 0);
    const QString archive = QDir::home().filePath("studio-big.tar.gz");
    QVERIFY(QProcess::execute("/usr/bin/tar", {"-czf", archive, "-C", QDir::home().filePath("studio-src"), "words"}) == 0);
    clearDBusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"));

    openMediaStudioWindow(MediaStudioMode::archive, QStringList{archive});
    QWidget* window = mediaStudioWindow();
    QTRY_VERIFY(window && window->isVisible());
    ArchiverStore& store = MediaStudioSession::shared().archiverStore();
    QTRY_VERIFY_WITH_TIMEOUT(store.extractSession().archiveInfo() && !store.extractSession().isInspecting(), 30000);
    store.extractWorkflow().advance();
    store.extractWorkflow().advance();
    QVERIFY(store.extractWorkflow().viewState().isOperating());
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!store.extractWorkflow().viewState().isOperating(), 120000);

    QTRY_COMPARE_WITH_TIMEOUT(dbusMockNotices().size(), 1, 10000);
    const QRegularExpressionMatch told =
        QRegularExpression("^Extraction Complete\n“studio-big\\.tar\\.gz” was extracted into (/.+)\\.$").match(dbusMockNotices().first());
    QVERIFY2(told.hasMatch(), qPrintable(dbusMockNotices().first()));
    QVERIFY(QFileInfo(told.captured(1) + "/words/part11.txt").isFile());
    QTest::qWait(300);
    QCOMPARE(dbusMockNotices().size(), 1);
  }

  void aWindowClosedWhilePinnedComesBackAboveOthers() {
    openMediaStudioWindow(MediaStudioMode::batch);
    QWidget* window = mediaStudioWindow();
    QTRY_VERIFY(window->isVisible());
    mediaStudioPinSession().setPinned(true);
    QTRY_VERIFY(XSessionTools::xprop(quint32(window->winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    window->close();
    openMediaStudioWindow(MediaStudioMode::batch);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(XSessionTools::xprop(quint32(window->winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    mediaStudioPinSession().setPinned(false);
    QTRY_VERIFY(!XSessionTools::xprop(quint32(window->winId()), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
    window->close();
  }
};

QUILLORA_TEST_MAIN(TestMediaStudioWindowSession)
#include "test_media_studio_window_session.moc"
