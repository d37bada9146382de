// The Media Studio window as its doors open it: one window, its modes, the archiver's menu bar.
#include "platform/testing/test_registry.h"

#include "archiver/interface/views/archiver_main_menu_controller.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/windows/tests/fixtures/x_session_tools.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QMenu>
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
