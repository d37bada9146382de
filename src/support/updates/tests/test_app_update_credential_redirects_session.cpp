// The update check and the update download, sent on by the service to another host, another port
// or plain http with each redirect status: the update key goes to the service's origin only.

#include "platform/testing/test_registry.h"

#include "platform/testing/test_environment.h"
#include "fixtures/foreign_origins.h"
#include "fixtures/update_service_fixture.h"
#include "support/updates/app_update_download.h"

#include <QtTest>

class AppUpdateCredentialRedirectsTest : public QObject {
  Q_OBJECT

  void run(bool download) {
    QFETCH(int, status);
    QFETCH(QString, where);
    TestEnvironment::IsolatedHome home;
    UpdateServiceFixture f;
    ForeignOrigins foreign;
    QVERIFY(foreign.otherHost.isListening());
    const QString path = download ? QStringLiteral("/files/Update.zip") : QString::fromLatin1(UpdateServiceFixture::kCheckPath);
    foreign.answer(path, QJsonObject{{"status", "update_available"}, {"version", "99.0"}});
    f.server().redirect(path, foreign.at(where).url(path).toString(), status);
    if (download) {
      std::optional<AppUpdateSaveResult> result;
      downloadUpdate(f.server().url(path), QString(64, QLatin1Char('a')),
                     [&](const AppUpdateSaveResult& r) { result = r; }, f.scheduler);
      QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    } else {
      auto checker = f.makeChecker();
      checker->checkNow();
      QTRY_VERIFY_WITH_TIMEOUT(!checker->isChecking(), 20000);
    }
    QCOMPARE(f.server().requestCount(path), 1);
    const QStringList leaks = foreign.leaks({QString::fromLatin1(UpdateServiceFixture::kKey)});
    QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("the other origin got: ") + leaks.join(QStringLiteral(", "))));
  }

 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void updateCheck_data() { ForeignOrigins::addRedirectRows(); }
  void updateCheck() { run(false); }
  void updateDownload_data() { ForeignOrigins::addRedirectRows(); }
  void updateDownload() { run(true); }
};

QUILLORA_TEST_MAIN(AppUpdateCredentialRedirectsTest)
#include "test_app_update_credential_redirects_session.moc"
