// Without a Secret Service (no bus at all here) the token store keeps the session in memory for
// the run: the keyring calls fail within their bound and no file ever holds a token.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain_secret_store.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "support/backend/support_token_store.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

class TestSupportTokenStoreWithoutKeyring : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Before anything in this process reaches for the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillora-no-bus");
  }

  void tokensStayInMemoryOnly() {
    TestEnvironment::IsolatedHome home;
    LogCapture log;
    const QString access = QStringLiteral("nodaemon-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    KeychainSecretStore secrets;
    {
      UserDefaults defaults(QStringLiteral("quillora.test"), home.filePath(QStringLiteral("defaults")));
      SupportTokenStore store(defaults, secrets);
      store.storeSession(access, QStringLiteral("refresh-") + access, QStringLiteral("m@example.org"));
      QCOMPARE(store.currentAccessToken(), std::optional<QString>(access));
      QVERIFY(!store.accessTokenPersisted());
      QVERIFY(defaults.synchronize());
    }
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(!file.readAll().contains(access.toUtf8()), qPrintable(file.fileName()));
    }
    QVERIFY(log.contains(QStringLiteral("Keychain add failed account=SupportAccountAccessToken")));
    QCOMPARE(log.count(access), 0);
    // A new run starts signed out.
    UserDefaults again(QStringLiteral("quillora.test"), home.filePath(QStringLiteral("defaults")));
    SupportTokenStore next(again, secrets);
    QCOMPARE(next.currentAccessToken(), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(TestSupportTokenStoreWithoutKeyring)
#include "test_support_token_store_without_keyring.moc"
