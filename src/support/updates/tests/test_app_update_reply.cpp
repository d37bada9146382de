// How a reply of the update service, and a request that got none, become one outcome; the
// version text a check sends.

#include "platform/testing/test_registry.h"

#include "platform/net/https_client.h"
#include "support/updates/app_update_checker.h"

#include <QNetworkReply>
#include <QtTest>

namespace {
const QByteArray kDigest = QByteArray(64, 'a');
QByteArray offer(const QByteArray& url, const QByteArray& extra = ", \"sha256\": \"" + kDigest + "\"") {
  return "{\"status\": \"update_available\", \"download_url\": \"" + url + "\"" + extra + "}";
}
}  // namespace

class AppUpdateReplyTest : public QObject {
  Q_OBJECT

 private slots:
  void replies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");  // the connection test's line shows the failure's text
    const QString notAuthorized = QStringLiteral("The update feed rejected the update key. You can check again.");
    const QString unreadable = QStringLiteral("The update response could not be read. You can check again.");
    const QString unrecognized =
        QStringLiteral("The update service returned an unrecognized status. You can check again.");
    const QString badLink =
        QStringLiteral("An update was reported, but the download link is not valid. You can check again.");
    const QString connected = QStringLiteral("Connected. The update server responded.");
    QTest::newRow("403 up to date") << 403 << QByteArray(R"({"status":"up_to_date"})") << notAuthorized;
    QTest::newRow("401") << 401 << QByteArray() << notAuthorized;
    QTest::newRow("500") << 500 << QByteArray(R"({"status":"up_to_date"})")
                         << "The update service returned status 500. You can check again.";
    QTest::newRow("not http") << 0 << QByteArray() << "The update service returned status 0. You can check again.";
    QTest::newRow("204 empty") << 204 << QByteArray() << unreadable;
    QTest::newRow("array") << 200 << QByteArray(R"([{"status":"up_to_date"}])") << unreadable;
    QTest::newRow("status number") << 200 << QByteArray(R"({"status":1})") << unreadable;
    QTest::newRow("capitals") << 200 << QByteArray(R"({"status":"UP_TO_DATE"})") << unrecognized;
    QTest::newRow("padded paused") << 200 << QByteArray(R"({"status":" paused"})") << unrecognized;
    QTest::newRow("up to date") << 200 << QByteArray(R"({"status":"up_to_date","extra":1})") << connected;
    QTest::newRow("paused") << 200 << QByteArray(R"({"status":"paused"})") << "Paused. Updates are paused.";
    QTest::newRow("HTTPS capitals") << 200 << offer("HTTPS://updates.example.org/a.zip") << connected;
    QTest::newRow("http") << 200 << offer("http://updates.example.org/a.zip") << badLink;
    QTest::newRow("ftp") << 200 << offer("ftp://updates.example.org/a.zip") << badLink;
    QTest::newRow("no scheme") << 200 << offer("updates.example.org/a.zip") << badLink;
    QTest::newRow("no host") << 200 << offer("https:///a.zip") << badLink;
    QTest::newRow("no url") << 200 << ("{\"status\":\"update_available\",\"sha256\":\"" + kDigest + "\"}")
                            << badLink;
    QTest::newRow("no digest") << 200 << offer("https://updates.example.org/a.zip", "") << badLink;
    QTest::newRow("short digest") << 200 << offer("https://u.example.org/a.zip", R"(, "sha256": "abc")") << badLink;
    QTest::newRow("digest not hex")
        << 200 << offer("https://u.example.org/a.zip", ", \"sha256\": \"" + QByteArray(64, 'g') + "\"") << badLink;
  }
  void replies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(AppUpdateChecker::parseReply(status, body).connectionTestText(), text);
  }

  void anOfferCarriesItsAddressTitleVersionAndDigest_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("offeredVersion");
    QTest::addColumn<qint64>("declaredBytes");
    QTest::newRow("padded version, no title") << QByteArray(R"("version": "  2.1 \n")") << "2.1" << "2.1" << qint64(0);
    QTest::newRow("neither") << QByteArray(R"("title": 7)") << "An update is available."
                             << "An update is available." << qint64(0);
    QTest::newRow("title only") << QByteArray(R"("title": " Spring update ")") << "Spring update"
                                << "Spring update" << qint64(0);
    QTest::newRow("both, with a size") << QByteArray(R"("title": "Spring", "version": "2.1", "size": 734003200)")
                                       << "Spring" << "2.1" << qint64(734003200);
    QTest::newRow("a size that is no size") << QByteArray(R"("version": "2.1", "size": "700 MB")") << "2.1" << "2.1"
                                            << qint64(0);
    QTest::newRow("a fraction of a byte") << QByteArray(R"("version": "2.1", "size": 10.5)") << "2.1" << "2.1"
                                          << qint64(0);
  }
  void anOfferCarriesItsAddressTitleVersionAndDigest() {
    QFETCH(QByteArray, members);
    QFETCH(QString, title);
    QFETCH(QString, offeredVersion);
    QFETCH(qint64, declaredBytes);
    const QByteArray digest = "ABCDEF" + QByteArray(58, '0');
    const AppUpdateCheckOutcome outcome = AppUpdateChecker::parseReply(
        200, offer("HTTPS://updates.example.org/a.zip", ", \"sha256\": \"" + digest + "\", " + members));
    QCOMPARE(outcome.kind, AppUpdateCheckOutcome::Kind::updateAvailable);
    QCOMPARE(outcome.downloadURL.host(), QStringLiteral("updates.example.org"));
    QCOMPARE(outcome.downloadURL.scheme(), QStringLiteral("https"));
    QCOMPARE(outcome.title, title);
    QCOMPARE(outcome.offeredVersion, offeredVersion);
    QCOMPARE(outcome.sha256, QString::fromLatin1(digest.toLower()));
    QCOMPARE(outcome.declaredBytes, declaredBytes);
  }

  void requestsThatGotNoReply_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<QString>("text");
    const QString unreachable = QStringLiteral("Unreachable. The update service could not be reached.");
    const QString failed = QStringLiteral("The update check failed. You can check again.");
    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << false << unreachable;
    QTest::newRow("no host") << int(QNetworkReply::HostNotFoundError) << false << unreachable;
    QTest::newRow("network down") << int(QNetworkReply::TemporaryNetworkFailureError) << false << unreachable;
    QTest::newRow("session") << int(QNetworkReply::NetworkSessionFailedError) << false << unreachable;
    QTest::newRow("our time-out") << int(QNetworkReply::OperationCanceledError) << true
                                  << "The update check timed out. You can check again.";
    QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << false << failed;
    QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << false << failed;
  }
  void requestsThatGotNoReply() {
    QFETCH(int, error);
    QFETCH(bool, timedOut);
    QFETCH(QString, text);
    HttpsReply reply;
    reply.transportFailed = true;
    reply.networkError = error;
    reply.timedOut = timedOut;
    QCOMPARE(AppUpdateChecker::outcomeForTransportError(reply).connectionTestText(), text);
  }

  void versions_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "2.0" << "2.0";
    QTest::newRow("padded") << " 2.0\n" << "2.0";
    QTest::newRow("beta") << "2.0 Beta 4" << "2.0-beta.4";
    QTest::newRow("BETA spaced") << "2.0   BETA  12" << "2.0-beta.12";
    QTest::newRow("rc") << "2.0 RC 1" << "2.0-rc-1";
    QTest::newRow("release") << "2.0 (Release)" << "2.0-release";
    QTest::newRow("beta dotted end") << "2. Beta 4" << "2.-beta-4";
    QTest::newRow("letters") << QString(41, QLatin1Char('a')) << "0";
    QTest::newRow("40") << QString(40, QLatin1Char('7')) << QString(40, QLatin1Char('7'));
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("blank") << "   " << "0";
    QTest::newRow("other letters") << QStringLiteral("2.0 \u00dcber") << QStringLiteral("2.0-\u00fcber");
  }
  void versions() {
    QFETCH(QString, version);
    QFETCH(QString, sent);
    QCOMPARE(AppUpdateChecker::normalizedVersion(version), sent);
  }

  void onlyNewerVersionsAreOffered_data() {
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("offeredStill");
    QTest::newRow("older") << "0.0.9" << "0.1.0" << false;
    QTest::newRow("same") << "0.1.0" << "0.1.0" << false;
    QTest::newRow("same, shorter") << "0.1" << "0.1.0" << false;
    QTest::newRow("newer patch") << "0.1.1" << "0.1.0" << true;
    QTest::newRow("numbers, not text") << "0.10.0" << "0.9.0" << true;
    QTest::newRow("beta of the running release") << "0.1.0-beta.2" << "0.1.0" << false;
    QTest::newRow("release after its beta") << "2.0" << "2.0 Beta 4" << true;
    QTest::newRow("later beta") << "2.0 Beta 5" << "2.0-beta.4" << true;
    QTest::newRow("with a v") << "v0.2.0" << "0.1.0" << true;
    QTest::newRow("build metadata, older") << "0.0.9+hotfix" << "0.1.0" << false;
    QTest::newRow("build metadata, newer") << "0.2.0+build.5" << "0.1.0" << true;
    QTest::newRow("build metadata, same release") << "0.1.0+build.7" << "0.1.0" << false;
    QTest::newRow("not a version") << "banana" << "0.1.0" << false;
    // Only the usual pre-release words: anything else after the numbers is not a version.
    QTest::newRow("an exponent") << "1e3" << "0.1.0" << false;
    QTest::newRow("a word after a dot") << "999.banana" << "0.1.0" << false;
    QTest::newRow("a word after a dash") << "2.0-banana.1" << "0.1.0" << false;
    QTest::newRow("a letter after a dot") << "999.a" << "0.1.0" << false;
    QTest::newRow("a letter after a dot, short") << "2.b" << "0.1.0" << false;
    QTest::newRow("a letter with no number") << "2.0b" << "0.1.0" << false;
    QTest::newRow("release candidate") << "0.2.0-rc.1" << "0.1.0" << true;
    QTest::newRow("alpha, spelt out") << "0.2.0 Alpha 1" << "0.1.0" << true;
    QTest::newRow("short beta") << "0.2.0b4" << "0.1.0" << true;
    QTest::newRow("no version") << "" << "0.1.0" << false;
    QTest::newRow("ours not a version") << "0.2.0" << "dev" << false;
  }
  void onlyNewerVersionsAreOffered() {
    QFETCH(QString, offered);
    QFETCH(QString, running);
    QFETCH(bool, offeredStill);
    AppUpdateCheckOutcome outcome{AppUpdateCheckOutcome::Kind::updateAvailable};
    outcome.offeredVersion = offered;
    const AppUpdateCheckOutcome checked = AppUpdateChecker::offeredOnlyIfNewer(outcome, running);
    QCOMPARE(checked.kind, offeredStill ? AppUpdateCheckOutcome::Kind::updateAvailable : AppUpdateCheckOutcome::Kind::upToDate);
  }

  void aReplyOverTheLimitCouldNotBeRead() {
    HttpsReply reply;
    reply.transportFailed = true;
    reply.tooLarge = true;
    reply.networkError = int(QNetworkReply::OperationCanceledError);
    QCOMPARE(AppUpdateChecker::outcomeForTransportError(reply).connectionTestText(),
             QStringLiteral("The update response could not be read. You can check again."));
  }
};

QUILLORA_TEST_MAIN(AppUpdateReplyTest)
#include "test_app_update_reply.moc"
