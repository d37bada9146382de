// The token store against the session's real Secret Service (gnome-keyring): what secret-tool
// sees after a store, a clear and a legacy migration, and that no file holds a token.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/security/keychain_secret_store.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "support/backend/support_token_store.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QString secretToolLookup(const QString& account) {
  QProcess tool;
  tool.start(QStringLiteral("secret-tool"),
             {QStringLiteral("lookup"), QStringLiteral("server"), SupportTokenStore::kService, QStringLiteral("user"), account});
  tool.closeWriteChannel();
  if (!tool.waitForFinished(10000)) return QStringLiteral("<timed out>");
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Every regular file of the session tree that contains `needle` in the clear.
QStringList filesHolding(const QByteArray& needle) {
  QStringList found;
  const QString root = qEnvironmentVariable("HOME");
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.size() < 50 * 1024 * 1024 && file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
      found << file.fileName();
  }
  return found;
}

}  // namespace

class TestSupportTokenStoreSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    // Each case starts with an empty keyring entry.
    auto defaults = UserDefaults::makeScratch();
    SupportTokenStore(*defaults, KeychainSecretStore::shared()).clearTokens();
  }

  void storeAndClearReachTheKeyring() {
    auto defaults = UserDefaults::makeScratch();
    LogCapture log;
    const QString access = QStringLiteral("access-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString refresh = QStringLiteral("refresh-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
      SupportTokenStore store(*defaults, KeychainSecretStore::shared());
      store.storeSession(access, refresh, QStringLiteral("ada@example.org"));
      QVERIFY(store.accessTokenPersisted());
      defaults->synchronize();
      QCOMPARE(secretToolLookup(SupportTokenStore::kAccessAccount), access);
      QCOMPARE(secretToolLookup(SupportTokenStore::kRefreshAccount), refresh);
      QCOMPARE(filesHolding(access.toUtf8()), QStringList());
    }
    // A new process (a fresh store) reads the session back from the keyring.
    SupportTokenStore next(*defaults, KeychainSecretStore::shared());
    QCOMPARE(next.currentAccessToken(), std::optional<QString>(access));
    QCOMPARE(next.currentRefreshToken(), std::optional<QString>(refresh));

    next.clearTokens();
    QCOMPARE(secretToolLookup(SupportTokenStore::kAccessAccount), QString());
    QCOMPARE(secretToolLookup(SupportTokenStore::kRefreshAccount), QString());
    QVERIFY(!defaults->object(SupportTokenStore::kEmailKey).isValid());
    QCOMPARE(next.currentAccessToken(), std::nullopt);
    QCOMPARE(log.count(access) + log.count(refresh), 0);
  }

  void legacyTokenMovesIntoTheKeyringOnFirstRead() {
    auto defaults = UserDefaults::makeScratch();
    LogCapture log;
    const QString legacy = QStringLiteral("legacy-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    defaults->set(SupportTokenStore::kAccessAccount, legacy);
    defaults->synchronize();
    SupportTokenStore store(*defaults, KeychainSecretStore::shared());
    QCOMPARE(store.currentAccessToken(), std::optional<QString>(legacy));
    QVERIFY(!defaults->object(SupportTokenStore::kAccessAccount).isValid());
    QCOMPARE(secretToolLookup(SupportTokenStore::kAccessAccount), legacy);
    QVERIFY(log.contains(QStringLiteral("migrated access token from UserDefaults to Keychain")));
    defaults->synchronize();
    QCOMPARE(filesHolding(legacy.toUtf8()), QStringList());
    QCOMPARE(log.count(legacy), 0);
  }
};

QUILLORA_TEST_MAIN(TestSupportTokenStoreSession)
#include "test_support_token_store_session.moc"
