// The token store's rules over a stand-in keyring: empties, legacy keys, the sign-in guard,
// e-mail handling and a keyring that refuses writes.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "support/backend/support_token_store.h"
#include "fixtures/memory_secret_store.h"

#include <QtTest>

class TestSupportTokenStore : public QObject {
  Q_OBJECT
 private slots:
  void emptyTokenDeletesTheItem() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    SupportTokenStore store(*defaults, secrets);
    store.setAccessToken(QStringLiteral("a1"));
    QVERIFY(store.accessTokenPersisted());
    store.setAccessToken(QString());
    QCOMPARE(store.currentAccessToken(), std::nullopt);
    QVERIFY(!store.accessTokenPersisted());
    QCOMPARE(secrets.read(SupportTokenStore::kService, SupportTokenStore::kAccessAccount).status,
             SecretStore::Status::itemNotFound);
  }

  void keyringItemWinsOverLegacyValue() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    secrets.write(SupportTokenStore::kService, SupportTokenStore::kRefreshAccount, "from-keyring");
    defaults->set(SupportTokenStore::kRefreshAccount, QStringLiteral("from-defaults"));
    SupportTokenStore store(*defaults, secrets);
    QCOMPARE(store.currentRefreshToken(), std::optional<QString>(QStringLiteral("from-keyring")));
    QVERIFY(!defaults->object(SupportTokenStore::kRefreshAccount).isValid());
    // Keys that reappear while running are removed at the next read.
    defaults->set(SupportTokenStore::kAccessAccount, QStringLiteral("again"));
    QCOMPARE(store.currentAccessToken(), std::nullopt);
    QVERIFY(!defaults->object(SupportTokenStore::kAccessAccount).isValid());
  }

  void clearedStoreDoesNotReadTheKeyringAgain() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    SupportTokenStore store(*defaults, secrets);
    store.storeSession(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("x@example.org"));
    store.clearTokens();
    const int calls = int(secrets.calls().size());
    QCOMPARE(store.currentAccessToken(), std::nullopt);
    QCOMPARE(int(secrets.calls().size()), calls);
    QVERIFY(!defaults->object(SupportTokenStore::kEmailKey).isValid());
  }

  void signInGuardsAgainstAStaleClear() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    SupportTokenStore store(*defaults, secrets);
    store.markSessionStoredBySignIn();
    store.storeSession(QStringLiteral("a"), QStringLiteral("r"), {});
    QVERIFY(!store.clearTokensUnlessSignedIn());
    QCOMPARE(store.currentAccessToken(), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(store.currentRefreshToken(), std::optional<QString>(QStringLiteral("r")));
    store.clearTokens();
    store.setAccessToken(QStringLiteral("b"));
    QVERIFY(store.clearTokensUnlessSignedIn());
    QCOMPARE(store.currentAccessToken(), std::nullopt);
  }

  void sessionWithoutEmailKeepsTheStoredOne() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    SupportTokenStore store(*defaults, secrets);
    store.storeSession(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("first@example.org"));
    store.storeSession(QStringLiteral("b"), QStringLiteral("r2"), QString());
    QCOMPARE(defaults->stringOr(SupportTokenStore::kEmailKey, {}), QStringLiteral("first@example.org"));
  }

  void refusedWritesKeepTheTokenInMemoryOnly() {
    auto defaults = UserDefaults::makeScratch();
    MemorySecretStore secrets;
    secrets.failWrites = true;
    SupportTokenStore store(*defaults, secrets);
    store.setAccessToken(QStringLiteral("memory-only"));
    QCOMPARE(store.currentAccessToken(), std::optional<QString>(QStringLiteral("memory-only")));
    QVERIFY(!store.accessTokenPersisted());
    QVERIFY(!defaults->dictionaryRepresentation().values().contains(QStringLiteral("memory-only")));
  }
};

QUILLORA_TEST_MAIN(TestSupportTokenStore)
#include "test_support_token_store.moc"
