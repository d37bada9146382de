// The status menu's update check on the desktop session: the prompt that follows, the save
// window a "Yes" opens, and "Show in File Manager" asking the session's file manager.

#include "platform/testing/test_registry.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "fixtures/update_service_fixture.h"
#include "support/updates/views/app_update_menu_check.h"
#include "support/updates/views/app_update_save_window.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QtTest>

namespace {
const QByteArray kMenuArchive = QByteArray("PK\x03\x04 menu archive ") + QByteArray(4096, 'm');
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// Runs the menu's check as the status menu does and presents its outcome.
void checkFromTheMenu(MenuUpdateCheck& menu) {
  bool done = false;
  menu.setMenuCheckInProgress(true);
  menu.checkForUpdatesFromMenu([&](const AppUpdateCheckOutcome& outcome) {
    QVERIFY(!menu.menuCheckInProgress());
    menu.presentMenuUpdateOutcome(outcome);
    done = true;
  });
  QVERIFY(menu.menuCheckInProgress());
  QTRY_VERIFY(done);
}

// The session's file manager, made to refuse ShowItems (with `code` run in its stead) until the
// object goes, when it answers again as it did.
class RefusingFileManager {
 public:
  RefusingFileManager() { m_ok = replaceShowItems(QStringLiteral("raise dbus.exceptions.DBusException('refused', "
                                                                 "name='org.freedesktop.DBus.Error.Failed')")); }
  ~RefusingFileManager() { replaceShowItems(QString()); }
  bool ok() const { return m_ok; }

 private:
  static bool replaceShowItems(const QString& code) {
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, kFileManagerPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                       QStringLiteral("AddMethod"));
    call << kFileManager << QStringLiteral("ShowItems") << QStringLiteral("ass") << QString() << code;
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
  }
  bool m_ok = false;
};

QPushButton* buttonTitled(QDialog* panel, const QString& title) {
  for (QPushButton* button : panel->findChildren<QPushButton*>())
    if (button->text() == title) return button;
  return nullptr;
}
}  // namespace

class AppUpdateMenuSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
  }

  void pausedUpdatesAreSaidInAnAlertWithOK() {
    UpdateServiceFixture f;
    f.answer("paused");
    auto checker = f.makeChecker();
    AppUpdateMenuCheck menu(*checker);
    RecordingAlertPresenter alerts;
    checkFromTheMenu(menu);
    QCOMPARE(alerts.alerts.size(), 1);
    QCOMPARE(alerts.alerts.first().title, QStringLiteral("Paused. Updates are paused."));
    QCOMPARE(alerts.alerts.first().message, QString());
    QCOMPARE(alerts.alerts.first().buttonTitles(), QStringList{QStringLiteral("OK")});
    QCOMPARE(AppUpdateSaveWindow::current(), nullptr);
  }

  void noToTheOfferSavesNothing() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/get"), kMenuArchive);
    f.offer(QStringLiteral("/get"), UpdateServiceFixture::sha256Of(kMenuArchive));
    auto checker = f.makeChecker(QStringLiteral("2.0"));
    AppUpdateMenuCheck menu(*checker);
    RecordingAlertPresenter alerts(1);
    checkFromTheMenu(menu);
    QCOMPARE(alerts.alerts.size(), 1);
    const AlertRequest& offer = alerts.alerts.first();
    QCOMPARE(offer.title, QStringLiteral("An update is available."));
    QCOMPARE(offer.message, QStringLiteral("You have 2.0. 2.1 is available. The file will be saved to Downloads. "
                                           "Do you want to update?"));
    QCOMPARE(offer.buttonTitles(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    QCOMPARE(offer.resolvedDefaultButton(), 0);
    QCOMPARE(offer.resolvedCancelButton(), 1);  // Escape answers "No"
    QTest::qWait(100);
    QCOMPARE(AppUpdateSaveWindow::current(), nullptr);
    QCOMPARE(f.server().requestCount(QStringLiteral("/get")), 0);
  }

  void yesSavesTheArchiveAndTheWindowShowsItInTheFileManager() {
    TestEnvironment::IsolatedHome home;
    clearDBusMockCalls(kFileManager, kFileManagerPath);
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/Update-2.1.zip"), kMenuArchive);
    f.offer(QStringLiteral("/Update-2.1.zip"), UpdateServiceFixture::sha256Of(kMenuArchive));
    auto checker = f.makeChecker(QStringLiteral("2.0"));
    AppUpdateMenuCheck menu(*checker);
    RecordingAlertPresenter alerts(0);
    checkFromTheMenu(menu);

    QPointer<AppUpdateSaveWindow> window = AppUpdateSaveWindow::current();
    QVERIFY(window);
    QDialog* panel = window->panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->size(), QSize(420, 120));
    QTRY_COMPARE(window->message(), QStringLiteral("Saved Update-2.1.zip to Downloads."));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Saved to Downloads"));
    const QString saved = QDir(StandardFolders::downloads()).filePath(QStringLiteral("Update-2.1.zip"));
    QVERIFY(QFileInfo::exists(saved));

    QPushButton* show = buttonTitled(panel, QStringLiteral("Show in File Manager"));
    QVERIFY(show && show->isVisible());
    show->click();
    QTRY_COMPARE(dbusMockCalls(kFileManager, kFileManagerPath, QStringLiteral("ShowItems")).size(), 1);
    const auto call = dbusMockCalls(kFileManager, kFileManagerPath, QStringLiteral("ShowItems")).first();
    QCOMPARE(dbusStringList(call.arguments.at(0)),
             QStringList{QUrl::fromLocalFile(saved).toString(QUrl::FullyEncoded)});
    QVERIFY(panel->isVisible());

    QTest::keyClick(panel, Qt::Key_Return);  // OK
    QTRY_VERIFY(!window);
    QCOMPARE(AppUpdateSaveWindow::current(), nullptr);
  }

  // "Show in File Manager" that nothing can answer (the file manager refuses, and no folder
  // handler starts) is not a press without an answer: the window says where the file is.
  void aShowInFileManagerThatFailsIsSaid() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchive(QStringLiteral("/Update-2.1.zip"), kMenuArchive);
    f.offer(QStringLiteral("/Update-2.1.zip"), UpdateServiceFixture::sha256Of(kMenuArchive));
    auto checker = f.makeChecker(QStringLiteral("2.0"));
    AppUpdateMenuCheck menu(*checker);
    RecordingAlertPresenter alerts(0);
    checkFromTheMenu(menu);
    QPointer<AppUpdateSaveWindow> window = AppUpdateSaveWindow::current();
    QVERIFY(window);
    QTRY_COMPARE(window->message(), QStringLiteral("Saved Update-2.1.zip to Downloads."));

    RefusingFileManager refusing;
    QVERIFY(refusing.ok());
    int folderOpens = 0;
    FileManagerReveal::setFolderOpener([&](const QUrl&) {
      ++folderOpens;
      return false;
    });
    QPushButton* show = buttonTitled(window->panel(), QStringLiteral("Show in File Manager"));
    QVERIFY(show && show->isVisible());
    show->click();
    QTRY_COMPARE(folderOpens, 1);
    FileManagerReveal::setFolderOpener({});
    QTRY_COMPARE(window->message(), QStringLiteral("No file manager could show Update-2.1.zip. It was saved to Downloads."));
    QVERIFY(window->panel()->isVisible());
    window->dismiss();
    QTRY_VERIFY(!window);

    // The Updates card's own save and its Show in File Manager: the card says it.
    checker->checkNow();
    QTRY_VERIFY_WITH_TIMEOUT(checker->presentation().kind == AppUpdatePresentation::Kind::updateAvailable, 30000);
    checker->saveAvailableUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(checker->savedUpdatePath().has_value(), 30000);
    FileManagerReveal::setFolderOpener([&](const QUrl&) {
      ++folderOpens;
      return false;
    });
    checker->revealSavedUpdate();
    QTRY_COMPARE(folderOpens, 2);
    FileManagerReveal::setFolderOpener({});
    QTRY_COMPARE(checker->revealFailureText().value_or(QString()),
                 QStringLiteral("No file manager could show %1. It was saved to Downloads.")
                     .arg(checker->savedUpdateName().value_or(QString())));
  }

  void aFailedDownloadOffersOnlyOK() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.offer(QStringLiteral("/missing"), UpdateServiceFixture::sha256Of(kMenuArchive));
    auto checker = f.makeChecker();
    AppUpdateMenuCheck menu(*checker);
    RecordingAlertPresenter alerts(0);
    checkFromTheMenu(menu);
    QPointer<AppUpdateSaveWindow> window = AppUpdateSaveWindow::current();
    QVERIFY(window);
    QTRY_COMPARE(window->message(), QStringLiteral("The download failed. The server did not send the file. You can check again."));
    QCOMPARE(window->panel()->windowTitle(), QStringLiteral("Download Failed"));
    QVERIFY(!window->isShowInFileManagerVisible());
    QVERIFY(window->isOKVisible());
    QVERIFY(QDir(StandardFolders::downloads()).isEmpty(QDir::Files | QDir::Hidden));
    QTest::keyClick(window->panel(), Qt::Key_Escape);
    QTRY_VERIFY(!window);
  }

  void closingTheWindowDoesNotStopTheSave() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchiveLate(QStringLiteral("/slow.zip"), kMenuArchive, 400);
    f.serveArchive(QStringLiteral("/other.zip"), kMenuArchive);
    QPointer<AppUpdateSaveWindow> first =
        AppUpdateSaveWindow::begin(f.server().url(QStringLiteral("/slow.zip")),
                                   UpdateServiceFixture::sha256Of(kMenuArchive), 0, f.scheduler);
    QPointer<AppUpdateSaveWindow> second =
        AppUpdateSaveWindow::begin(f.server().url(QStringLiteral("/other.zip")),
                                   UpdateServiceFixture::sha256Of(kMenuArchive), 0, f.scheduler);
    QCOMPARE(AppUpdateSaveWindow::current(), second.data());
    QVERIFY(first && first->panel()->isVisible());  // the older one stays open
    QCOMPARE(first->message(), QStringLiteral("Saving the update to Downloads\u2026"));
    QVERIFY(!first->isOKVisible());
    first->panel()->close();
    QVERIFY(first);  // its download still runs
    QTRY_VERIFY(!first);
    QTRY_COMPARE(second->message(), QStringLiteral("Saved other.zip to Downloads."));
    QVERIFY(QFileInfo::exists(QDir(StandardFolders::downloads()).filePath(QStringLiteral("slow.zip"))));
    second->dismiss();
    QTRY_VERIFY(!second);
  }

  // A download that fails after its window was closed is not kept quiet: the window comes back
  // and says why.
  void aFailureAfterTheWindowWasClosedIsSaid() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchiveLate(QStringLiteral("/slow.zip"), kMenuArchive, 400);
    QPointer<AppUpdateSaveWindow> window = AppUpdateSaveWindow::begin(
        f.server().url(QStringLiteral("/slow.zip")), QString(64, QLatin1Char('0')), 0, f.scheduler);
    window->panel()->close();
    QVERIFY(window);
    QTRY_VERIFY(!window || window->panel()->isVisible());
    QVERIFY(window);
    QCOMPARE(window->panel()->windowTitle(), QStringLiteral("Download Failed"));
    QCOMPARE(window->message(),
             QStringLiteral("The download failed. The file did not match the update\u2019s checksum. You can check again."));
    QVERIFY(window->isOKVisible());
    QVERIFY(QDir(StandardFolders::downloads()).isEmpty(QDir::Files | QDir::Hidden));
    QTest::keyClick(window->panel(), Qt::Key_Escape);
    QTRY_VERIFY(!window);
  }

  // Cancel, offered while saving, stops the download: the window goes and Downloads stays as it was.
  void cancelStopsTheSaveAndLeavesNothing() {
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    f.serveArchiveLate(QStringLiteral("/held.zip"), kMenuArchive, 3000);
    QPointer<AppUpdateSaveWindow> window = AppUpdateSaveWindow::begin(
        f.server().url(QStringLiteral("/held.zip")), UpdateServiceFixture::sha256Of(kMenuArchive), 0, f.scheduler);
    QVERIFY(window->isCancelVisible());
    QVERIFY(!window->isOKVisible());
    QPushButton* cancel = buttonTitled(window->panel(), QStringLiteral("Cancel"));
    QVERIFY(cancel && !cancel->isDefault());
    QTRY_COMPARE(f.server().requestCount(QStringLiteral("/held.zip")), 1);
    QCOMPARE(QDir(StandardFolders::downloads()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // staging
    cancel->click();
    QVERIFY(QDir(StandardFolders::downloads()).isEmpty(QDir::Files | QDir::Hidden));
    QTRY_VERIFY(!window);
    QTest::qWait(3500);  // the reply comes after all: nothing is made of it
    QVERIFY(QDir(StandardFolders::downloads()).isEmpty(QDir::Files | QDir::Hidden));
  }
};

QUILLORA_TEST_MAIN(AppUpdateMenuSessionTest)
#include "test_app_update_menu_session.moc"
