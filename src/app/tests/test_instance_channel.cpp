#include "platform/testing/test_registry.h"
#include "app/instance_channel.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

class InstanceChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void handsUrlsToTheRunningCopy() {
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("app.socket"));
    InstanceChannelServer server;
    QVERIFY(server.listen(socketPath));
    QSignalSpy spy(&server, &InstanceChannelServer::activationRequested);

    const QStringList urls{QStringLiteral("quillora://signin?code=42"), QStringLiteral("file:///tmp/old%20pack.qve")};
    QFuture<bool> sent = QtConcurrent::run([&] { return InstanceChannel::send(socketPath, urls, 2000); });
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toStringList(), urls);
    QTRY_VERIFY(sent.isFinished());
    QVERIFY(sent.result());
  }

  void nobodyListeningFailsQuickly() {
    QTemporaryDir dir;
    QString error;
    QVERIFY(!InstanceChannel::send(dir.filePath(QStringLiteral("none.socket")), {}, 1000, &error));
    QVERIFY(!error.isEmpty());
  }

  void aStaleSocketFileDoesNotStopTheOwnerListening() {
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("app.socket"));
    {
      QFile leftover(socketPath);
      QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    InstanceChannelServer server;
    QVERIFY(server.listen(socketPath));
  }

  void malformedMessagesAreIgnored_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not json") << QByteArray("hello\n");
    QTest::newRow("no activation") << QByteArray("{\"urls\":[\"quillora://x\"]}\n");
    QTest::newRow("never ends") << QByteArray(InstanceChannel::maxMessageBytes + 10, 'x');
  }
  void malformedMessagesAreIgnored() {
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("app.socket"));
    InstanceChannelServer server;
    QVERIFY(server.listen(socketPath));
    QSignalSpy spy(&server, &InstanceChannelServer::activationRequested);
    QLocalSocket client;
    client.connectToServer(socketPath);
    QVERIFY(client.waitForConnected(1000));
    client.write(message);
    client.flush();
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == QLocalSocket::UnconnectedState, 5000);
    QCOMPARE(spy.size(), 0);
  }

  void argumentsBecomeUrls() {
    const QStringList urls = InstanceChannel::urlsFromArguments(
        {QStringLiteral("quillora://signin?code=1"), QStringLiteral("pack.QVE"), QStringLiteral("/srv/a b.qve")});
    QCOMPARE(urls.at(0), QStringLiteral("quillora://signin?code=1"));
    QCOMPARE(urls.at(1), QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("pack.QVE"))).toString(QUrl::FullyEncoded));
    QCOMPARE(urls.at(2), QStringLiteral("file:///srv/a%20b.qve"));
  }
};

QUILLORA_TEST_MAIN(InstanceChannelTest)
#include "test_instance_channel.moc"
