#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_ql_preview_controller.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/test_environment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool previewerOnBus() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(ArchiverQLPreviewController::kPreviewerService);
}

}  // namespace

// The archive chosen for extraction shown by the desktop's previewer: a dbusmock stand-in that
// records ShowFile, and, once it has left the bus, the file's default application.
class ArchiverQLPreviewSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void showsTheArchiveInThePreviewerElseOpensIt() {
    const QString service = ArchiverQLPreviewController::kPreviewerService;
    const QString path = ArchiverQLPreviewController::kPreviewerPath;
    QProcess previewer;
    previewer.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"), service, path, service});
    QVERIFY(previewer.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(previewerOnBus(), 15000);
    QDBusMessage add = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                      QStringLiteral("AddMethod"));
    add << service << QStringLiteral("ShowFile") << QStringLiteral("sib") << QString() << QString();
    QCOMPARE(QDBusConnection::sessionBus().call(add, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);

    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("Holiday #1.zip"));
    QFile archive(archivePath);
    QVERIFY(archive.open(QIODevice::WriteOnly));
    archive.close();
    const QUrl url = QUrl::fromLocalFile(archivePath);

    QList<QUrl> opened;
    ArchiverQLPreviewController controller([&opened](const QUrl& file) {
      opened.append(file);
      return true;
    });
    controller.preview(url);
    QTRY_COMPARE(dbusMockCalls(service, path, QStringLiteral("ShowFile")).size(), 1);
    const DBusMockCall call = dbusMockCalls(service, path, QStringLiteral("ShowFile")).first();
    QCOMPARE(call.arguments.value(0).toString(), url.toString(QUrl::FullyEncoded));
    QCOMPARE(call.arguments.value(1).toInt(), 0);
    QCOMPARE(call.arguments.value(2).toBool(), false);
    QVERIFY(opened.isEmpty());

    previewer.terminate();
    QVERIFY(previewer.waitForFinished(10000));
    QTRY_VERIFY(!previewerOnBus());
    controller.preview(url);
    QTRY_COMPARE(opened, QList<QUrl>{url});
  }
};

QUILLORA_TEST_MAIN(ArchiverQLPreviewSessionTest)
#include "test_archiver_ql_preview_session.moc"
