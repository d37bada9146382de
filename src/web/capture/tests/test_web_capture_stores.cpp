// Bookmarks, the primary window's session and the capture windows' frames as they survive a
// restart in the user defaults.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/capture/web_capture_session_store.h"
#include "web/capture/web_capture_window_frame_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
WebCaptureBookmark storesTestBookmark(const QString& url) {
  return {QUuid::createUuid(), QStringLiteral("Example"), url,
          QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC)};
}
}  // namespace

class TestWebCaptureStores : public QObject {
  Q_OBJECT
 private slots:
  void bookmarksSurviveARestartTwiceAndRemoveById() {
    auto defaults = UserDefaults::makeScratch();
    const auto first = storesTestBookmark(QStringLiteral("https://example.com/"));
    const auto second = storesTestBookmark(QStringLiteral("https://example.com/"));
    {
      WebCaptureBookmarkStore store(*defaults);
      QVERIFY(store.bookmarks().isEmpty());
      store.add(first);
      store.add(second);
    }
    WebCaptureBookmarkStore reloaded(*defaults);
    QCOMPARE(reloaded.bookmarks(), QList<WebCaptureBookmark>({first, second}));

    const auto stored = QJsonDocument::fromJson(*defaults->dataValue(WebCaptureBookmarkStore::kDefaultsKey)).array();
    QCOMPARE(stored.at(0).toObject().value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(stored.at(0).toObject().value("createdAt").toDouble(),
             double(first.createdAt.toSecsSinceEpoch() - 978307200));

    reloaded.remove(first.id);
    QCOMPARE(WebCaptureBookmarkStore(*defaults).bookmarks(), QList<WebCaptureBookmark>({second}));
  }

  void oneBadBookmarkKeepsTheRestAndTheOriginalBytes() {
    auto defaults = UserDefaults::makeScratch();
    const auto good = storesTestBookmark(QStringLiteral("https://example.org/"));
    QJsonObject bad = good.toJson();
    bad.remove("createdAt");
    const QByteArray original = QJsonDocument(QJsonArray{bad, good.toJson()}).toJson(QJsonDocument::Compact);
    defaults->set(WebCaptureBookmarkStore::kDefaultsKey, original);

    WebCaptureBookmarkStore store(*defaults);
    QCOMPARE(store.bookmarks(), QList<WebCaptureBookmark>({good}));
    store.add(storesTestBookmark(QStringLiteral("https://example.net/")));
    QCOMPARE(*defaults->dataValue(QStringLiteral("Quillora.WebCapture.Bookmarks.v1.damaged")), original);
    QCOMPARE(WebCaptureBookmarkStore(*defaults).bookmarks().size(), 2);
  }

  void sessionIsOneObjectAndClearRemovesTheKey() {
    auto defaults = UserDefaults::makeScratch();
    const WebCaptureSessionSnapshot snapshot{{"https://a.example/", "https://b.example/", "https://c.example/"}, 1};
    WebCaptureSessionStore store(*defaults, WebCaptureSessionStore::kPrimaryKey);
    QVERIFY(!store.snapshot());
    store.save(snapshot);
    const auto object = QJsonDocument::fromJson(*defaults->dataValue(WebCaptureSessionStore::kPrimaryKey)).object();
    QCOMPARE(object.keys(), QStringList({"activeTabIndex", "tabURLs"}));
    QCOMPARE(object.value("activeTabIndex").toInt(), 1);
    QCOMPARE(WebCaptureSessionStore(*defaults, WebCaptureSessionStore::kPrimaryKey).snapshot(), std::optional(snapshot));

    store.clear();
    QVERIFY(!defaults->hasStoredValue(WebCaptureSessionStore::kPrimaryKey));
    QVERIFY(!store.snapshot());
  }

  void keylessSessionNeverWritesAndBadDataGivesNone() {
    auto defaults = UserDefaults::makeScratch();
    WebCaptureSessionStore keyless;
    keyless.save({{"https://a.example/"}, 0});
    QVERIFY(keyless.snapshot());
    QVERIFY(defaults->storedKeys().isEmpty());
    QVERIFY(!WebCaptureSessionStore(*defaults, WebCaptureSessionStore::kPrimaryKey).snapshot());

    defaults->set(WebCaptureSessionStore::kPrimaryKey, QByteArray(R"({"tabURLs":[1],"activeTabIndex":0})"));
    QVERIFY(!WebCaptureSessionStore(*defaults, WebCaptureSessionStore::kPrimaryKey).snapshot());
  }

  void storedFramesAreCheckedBeforeUse_data() {
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("perWindow");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<QString>("expected");
    const QString ok = "{{100, 100}, {800, 600}}";
    const QString other = "{{200, 150}, {900, 700}}";
    QTest::newRow("too narrow") << QString() << "{{100, 100}, {590, 700}}" << false << QString();
    QTest::newRow("shared key wins") << ok << other << true << ok;
    QTest::newRow("shared too small, window's tried") << "{{0, 0}, {700, 300}}" << other << true << other;
    QTest::newRow("shared ignored without primary") << ok << QString() << false << QString();
    QTest::newRow("gone screen") << QString() << "{{5000, 0}, {800, 600}}" << false << QString();
    QTest::newRow("under 80 points visible") << QString() << "{{1860, 100}, {800, 600}}" << false << QString();
  }
  void storedFramesAreCheckedBeforeUse() {
    QFETCH(QString, shared);
    QFETCH(QString, perWindow);
    QFETCH(bool, primary);
    QFETCH(QString, expected);
    auto defaults = UserDefaults::makeScratch();
    const QUuid id = QUuid::createUuid();
    if (!shared.isEmpty()) defaults->set("WebCaptureWindowFrame", shared);
    if (!perWindow.isEmpty())
      defaults->set("WebCaptureWindowFrame." + id.toString(QUuid::WithoutBraces).toUpper(), perWindow);
    const auto frame = WebCaptureWindowFrameStore::storedWebCaptureWindowFrame(*defaults, id, primary,
                                                                                {QRectF(0, 0, 1920, 1080)});
    QCOMPARE(frame, expected.isEmpty() ? std::nullopt : WindowFrameString::decode(expected));
  }

  // A frame larger than every screen (a window grown for a capture) is never stored.
  void aFrameLargerThanTheScreenIsNotStored() {
    auto defaults = UserDefaults::makeScratch();
    const QUuid id = QUuid::createUuid();
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)};
    QVERIFY(!WebCaptureWindowFrameStore::saveWebCaptureWindowFrame(*defaults, id, true, QRectF(510, -9710, 900, 20120),
                                                                   screens));
    QCOMPARE(defaults->storedKeys(), QStringList());
    QVERIFY(WebCaptureWindowFrameStore::saveWebCaptureWindowFrame(*defaults, id, true, QRectF(510, 190, 900, 700), screens));
    QCOMPARE(defaults->stringValue("WebCaptureWindowFrame"), std::optional<QString>("{{510, 190}, {900, 700}}"));
  }

  void savingWithoutPrimaryLeavesTheSharedKey() {
    auto defaults = UserDefaults::makeScratch();
    const QUuid id = QUuid::createUuid();
    WebCaptureWindowFrameStore::saveWebCaptureWindowFrame(*defaults, id, false, QRectF(10, 20, 800, 600));
    QCOMPARE(defaults->storedKeys(), QStringList({"WebCaptureWindowFrame." + id.toString(QUuid::WithoutBraces).toUpper()}));
    WebCaptureWindowFrameStore::saveWebCaptureWindowFrame(*defaults, id, true, QRectF(10, 20, 800, 600));
    QCOMPARE(defaults->stringValue("WebCaptureWindowFrame"), std::optional<QString>("{{10, 20}, {800, 600}}"));
  }

  void clampMovesBackByTheOverhang_data() {
    QTest::addColumn<QRectF>("proposed");
    QTest::addColumn<QRectF>("expected");
    const QRectF area(0, 30, 1920, 1050);  // a panel along the top
    QTest::newRow("right and top overhang") << QRectF(1500, 10, 800, 600) << QRectF(1120, 30, 800, 600);
    QTest::newRow("inside stays") << QRectF(100, 100, 800, 600) << QRectF(100, 100, 800, 600);
    QTest::newRow("too tall ends on bottom") << QRectF(100, 100, 800, 2000) << QRectF(100, -920, 800, 2000);
    QTest::newRow("off every screen uses main") << QRectF(3000, 200, 800, 600) << QRectF(1120, 200, 800, 600);
  }
  void clampMovesBackByTheOverhang() {
    QFETCH(QRectF, proposed);
    QFETCH(QRectF, expected);
    QCOMPARE(WebCaptureWindowFrameStore::clampWebCaptureWindowFrameToScreen(proposed, {QRectF(0, 30, 1920, 1050)}, 0),
             expected);
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureStores)
#include "test_web_capture_stores.moc"
