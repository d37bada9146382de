// The archiver's menu bar and its completion options window.
#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/views/archiver_completion_options_view.h"
#include "archiver/interface/views/archiver_main_menu_controller.h"
#include "archiver/interface/views/archiver_options_window.h"
#include "fixtures/archiver_view_rig.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window that shows the archiver's bar as the Media Studio does.
class MenuHostWindow : public QWidget, public ArchiverMenuBarHost {
 public:
  void showArchiverMenuBar(QMenuBar* bar) override {
    delete shown.data();
    shown = bar;
    if (bar) bar->setParent(this);
  }
  QPointer<QMenuBar> shown;
};

QMenu* archiverSubmenu(const QString& title) {
  QMenu* menu = ArchiverMainMenuController::shared().archiverMenu();
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == title) return action->menu();
  return nullptr;
}

QAction* itemOf(QMenu* menu, const QString& title) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == title) return action;
  return nullptr;
}

void openArchiverMenu() { emit ArchiverMainMenuController::shared().archiverMenu()->aboutToShow(); }

void clearOptionKeys() {
  UserDefaults& defaults = UserDefaults::standard();
  for (const char* key : {"QuilloraArchiverFormat", "QuilloraArchiverDeleteSourcesAfterCreate",
                          "QuilloraArchiverOptionsWindowFrame.completion", "archiverPlaySoundOnComplete"})
    defaults.remove(QString::fromLatin1(key));
}

}  // namespace

class TestArchiverMenuAndOptions : public QObject {
  Q_OBJECT

 private slots:
  void init() { clearOptionKeys(); }
  void cleanup() {
    ArchiverMainMenuController::shared().deactivate();
    if (auto* open = ArchiverOptionsWindowController::controllerFor(ArchiverOptionsPanelID::completion))
      open->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void theMenuFollowsTheFormatAndTheStoredOptions() {
    ArchiverStore store;
    MenuHostWindow window;
    ArchiverMainMenuController& controller = ArchiverMainMenuController::shared();
    controller.activate(store, &window);
    QVERIFY(window.shown);
    QCOMPARE(window.shown.data(), controller.menuBar());
    QStringList titles;
    for (QAction* top : window.shown->actions()) titles << top->text();
    QCOMPARE(titles, QStringList({"Quillora", "File", "Edit", "View", "Archiver", "Window", "Help"}));
    QMenu* file = window.shown->actions().at(1)->menu();
    QCOMPARE(itemOf(file, "Create Archive…")->shortcut(), QKeySequence("Ctrl+N"));
    QCOMPARE(itemOf(file, "Extract Archive…")->shortcut(), QKeySequence("Ctrl+Shift+E"));

    store.setFormat(ArchiveFormat::tar);
    openArchiverMenu();
    QVERIFY(!archiverSubmenu("Encryption"));
    QVERIFY(!controller.encryptionMenuItem());
    for (QAction* split : archiverSubmenu("Split Archives")->actions()) QVERIFY(!split->isEnabled());
    QVERIFY(!itemOf(archiverSubmenu("Create Options"), "Store Symbolic Links as Links")->isEnabled());

    store.setFormat(ArchiveFormat::sevenZip);
    openArchiverMenu();
    QVERIFY(archiverSubmenu("Encryption"));
    QVERIFY(itemOf(archiverSubmenu("Encryption"), "Encrypt Archives"));
    for (QAction* split : archiverSubmenu("Split Archives")->actions()) QVERIFY(split->isEnabled());
    QVERIFY(!itemOf(archiverSubmenu("Create Options"), "Store Symbolic Links as Links")->isEnabled());
    QVERIFY(itemOf(archiverSubmenu("Archive Format"), "7Z")->isChecked());

    // A change made elsewhere (the completion options write the key) shows at the next opening.
    QVERIFY(!itemOf(archiverSubmenu("Create Options"), "Move Sources to Trash After Creating")->isChecked());
    UserDefaults::standard().set(QStringLiteral("QuilloraArchiverDeleteSourcesAfterCreate"), true);
    openArchiverMenu();
    QVERIFY(itemOf(archiverSubmenu("Create Options"), "Move Sources to Trash After Creating")->isChecked());

    controller.deactivate();
    QVERIFY(!window.shown);
    QVERIFY(!controller.isActive());
  }

  void menuActionsChangeTheStoreAndIgnoreWhatTheyCannotRead() {
    ArchiverStore store;
    MenuHostWindow window;
    ArchiverMainMenuController& controller = ArchiverMainMenuController::shared();
    controller.activate(store, &window);
    itemOf(archiverSubmenu("Archive Format"), "TAR")->trigger();
    QCOMPARE(store.createSession().format(), ArchiveFormat::tar);
    QVERIFY(itemOf(archiverSubmenu("Archive Format"), "TAR")->isChecked());  // rebuilt at once

    ArchiverMenuTarget& target = controller.menuTarget();
    QAction stray;
    stray.setData(QStringLiteral("rar"));
    target.selectFormat(&stray);
    QCOMPARE(store.createSession().format(), ArchiveFormat::tar);

    // A destination removed meanwhile does nothing.
    const QString before = store.destinationStore().selectedDestinationID();
    QAction gone;
    gone.setData(QVariantMap{{"destinationID", "no-such-place"}, {"purpose", "create"}});
    target.selectDestination(&gone);
    QCOMPARE(store.destinationStore().selectedDestinationID(), before);

    // Close Window once the window is gone does nothing.
    controller.deactivate();
    QAction close;
    target.closeWindow(&close);
  }

  void completionOptionsRememberTheirFrameAndOpenOnce() {
    ArchiverStore store;
    ArchiverOptionsWindowController* first = ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, store);
    QCOMPARE(ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, store), first);
    QWidget* window = first->window();
    QCOMPARE(window->size(), QSize(440, 520));
    QCOMPARE(ArchiverOptionsWindowController::openWindows(), QList<ArchiverOptionsPanelID>{ArchiverOptionsPanelID::completion});

    // The toggle writes the key the store's menu reads.
    auto* view = window->findChild<ArchiverCompletionOptionsView*>();
    view->deleteSourcesToggle()->click();
    QCOMPARE(UserDefaults::standard().boolValue("QuilloraArchiverDeleteSourcesAfterCreate"), std::optional<bool>(true));
    QVERIFY(store.deleteSourcesAfterCreate());
    view->playSoundToggle()->click();
    QVERIFY(!view->soundRow()->isEnabled());
    QCOMPARE(view->soundPicker()->currentText(), QStringLiteral("Ping"));  // keeps its choice

    window->setGeometry(QRect(QPoint(100, 90), QSize(500, 600)));
    const QRect chosen = window->geometry();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ArchiverOptionsWindowController::openWindows().isEmpty());
    QVERIFY(!ArchiverOptionsWindowController::controllerFor(ArchiverOptionsPanelID::completion));

    ArchiverOptionsWindowController* again = ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, store);
    QVERIFY(again->window() != window);
    QCOMPARE(again->window()->geometry(), chosen);
    again->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Too small: ignored, centred at the default size.
    UserDefaults::standard().set(QStringLiteral("QuilloraArchiverOptionsWindowFrame.completion"),
                                 QStringLiteral("{{0, 0}, {300, 300}}"));
    ArchiverOptionsWindowController* small = ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, store);
    QCOMPARE(small->window()->size(), QSize(440, 520));
    QCOMPARE(small->window()->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
  }

  // File → Extract Archive… by its keys, two archives chosen together: the one summary tells
  // what each of them left out or kept, as each would alone. The first holds a link and then a
  // file through it, and a link with a file of its name after it; the second a file named like
  // the first one's link, which the destination keeps.
  void archivesChosenTogetherTellWhatEachLeftOutOrKept() {
    ArchiverViewRig rig;
    MenuHostWindow window;
    window.resize(480, 320);
    window.show();
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    ArchiverMainMenuController::shared().activate(*rig.store, &window);
    QVERIFY(window.shown);
    window.shown->show();  // under the title bar, as the Media Studio shows it
    const QString outside = rig.home.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    QProcess made;
    made.start("/usr/bin/python3",
               {"-c",
                "import io, sys, tarfile\n"
                "def tar(path, entries):\n"
                "    with tarfile.open(path, 'w:gz') as t:\n"
                "        for n, d in entries:\n"
                "            info = tarfile.TarInfo(n); info.mtime = 1700000000\n"
                "            if isinstance(d, str): info.type = tarfile.SYMTYPE; info.linkname = d; t.addfile(info)\n"
                "            else: info.size = len(d); t.addfile(info, io.BytesIO(d))\n"
                "out = sys.argv[3]\n"
                "tar(sys.argv[1], [('safe.txt', b'safe'), ('evil', out), ('evil/pwn.txt', b'pwned'),\n"
                "                  ('over', out + '/victim'), ('over', b'through')])\n"
                "tar(sys.argv[2], [('a.txt', b'a'), ('evil', b'E')])\n",
                rig.home.filePath("biA.tar.gz"), rig.home.filePath("coAE.tar.gz"), outside});
    QVERIFY(made.waitForFinished(30000) && made.exitCode() == 0);
    rig.chooser.answer = {rig.home.filePath("biA.tar.gz"), rig.home.filePath("coAE.tar.gz")};

    QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rig.chooser.requests.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.store->extractWorkflow().viewState().isOperating(), 60000);
    QCOMPARE(rig.alerts.titles(), QStringList{"Extracted with a Warning"});
    QCOMPARE(rig.store->extractWorkflow().viewState().successMessage(), QString("Extracted 2 archives."));
    const QStringList lines = rig.alerts.alerts.first().message.split('\n');
    QCOMPARE(lines.size(), 2);
    // "over" is a file in the end, its newest copy, as every peer gives it: nothing of it is left out.
    QVERIFY2(lines[0].startsWith("biA.tar.gz: One item was left out") &&
                 lines[0].contains("“evil/pwn.txt” tries to write outside the destination folder.") &&
                 !lines[0].contains("“over”"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("coAE.tar.gz: One item was already in the destination and was kept") &&
                 lines[1].contains("“evil”"),
             qPrintable(lines[1]));
    const QString downloads = rig.home.filePath("Downloads");
    QVERIFY(QFileInfo(downloads + "/evil").isSymLink());
    QFile over(downloads + "/over");
    QVERIFY(!QFileInfo(over).isSymLink() && over.open(QIODevice::ReadOnly));
    QCOMPARE(over.readAll(), QByteArray("through"));
    QVERIFY(QFileInfo::exists(downloads + "/a.txt") && QFileInfo::exists(downloads + "/safe.txt"));
    QVERIFY(QDir(outside).isEmpty());
  }

  void pinningFloatsTheWindowAndIsAnnounced() {
    ArchiverStore store;
    int notices = 0;
    const NotificationCenter::Token token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [&notices](const Notification&) { ++notices; });
    ArchiverOptionsWindowController* controller = ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, store);
    QCOMPARE(notices, 1);
    controller->chrome()->titleBar()->pinControl()->click();
    QVERIFY(controller->session().isWindowPinned());
    QVERIFY(controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(notices, 2);
    controller->chrome()->titleBar()->pinControl()->click();
    QVERIFY(!controller->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller->window()->close();
    QCOMPARE(notices, 4);
    NotificationCenter::defaultCenter().removeObserver(token);
  }
};

QUILLORA_TEST_MAIN(TestArchiverMenuAndOptions)
#include "test_archiver_menu_and_options.moc"
