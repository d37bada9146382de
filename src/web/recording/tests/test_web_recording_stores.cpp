// The recording browser's session and bookmark stores over a scratch defaults domain: keys,
// stored forms, bad data and damaged bookmark data kept aside.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "web/capture/web_capture_bookmark_store.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_session_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

QJsonObject storedSessionObject(const UserDefaults& defaults, const QString& key) {
  return QJsonDocument::fromJson(defaults.dataValue(key).value_or(QByteArray())).object();
}

WebCaptureBookmark recordingBookmark(const QString& title, const QUuid& id = QUuid::createUuid()) {
  return {id, title, QStringLiteral("https://example.org/") + title,
          QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)};
}

}  // namespace

class TestWebRecordingStores : public QObject {
  Q_OBJECT
 private slots:
  void thePrimaryWindowReadsTheFixedKeyAndOthersTheirOwn() {
    auto defaults = UserDefaults::makeScratch();
    defaults->set(QStringLiteral("Quillora.WebRecording.Session.v1"),
                  QByteArray("{\"tabURLs\":[\"https://a.example/\"],\"activeTabIndex\":0}"));
    WebRecordingSessionStore primary(*defaults, QUuid::createUuid(), true);
    QCOMPARE(primary.snapshot(), (WebRecordingSessionSnapshot{{QStringLiteral("https://a.example/")}, 0}));

    const QUuid window = QUuid::createUuid();
    WebRecordingSessionStore other(*defaults, window, false);
    const QString key = QStringLiteral("Quillora.WebRecording.Session.") + window.toString(QUuid::WithoutBraces).toUpper();
    QCOMPARE(other.userDefaultsKey(), key);
    QCOMPARE(other.snapshot(), std::nullopt);
    other.save({{}, 0});
    const QJsonObject written = storedSessionObject(*defaults, key);
    QCOMPARE(written.value(QStringLiteral("tabURLs")), QJsonValue(QJsonArray()));
    QCOMPARE(written.value(QStringLiteral("activeTabIndex")), QJsonValue(0));
    QCOMPARE(written.size(), 2);
    // The primary key is untouched, and a second store of the same key keeps its own snapshot
    // until it reads the key again.
    QCOMPARE(primary.loadSnapshot(primary.userDefaultsKey())->tabURLs, QStringList{"https://a.example/"});
    WebRecordingSessionStore second(*defaults, QUuid::createUuid(), true);
    primary.save({{QStringLiteral("https://b.example/")}, 0});
    QCOMPARE(second.snapshot()->tabURLs, QStringList{"https://a.example/"});
    QCOMPARE(second.loadSnapshot(second.userDefaultsKey())->tabURLs, QStringList{"https://b.example/"});

    primary.clear();
    QCOMPARE(primary.snapshot(), std::nullopt);
    QVERIFY(!defaults->hasStoredValue(QStringLiteral("Quillora.WebRecording.Session.v1")));
  }

  void storedSessionsThatDoNotDecodeReadAsNone_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("no activeTabIndex") << QByteArray("{\"tabURLs\":[\"https://a.example/\"]}");
    QTest::newRow("no tabURLs") << QByteArray("{\"activeTabIndex\":0}");
    QTest::newRow("index is text") << QByteArray("{\"tabURLs\":[],\"activeTabIndex\":\"0\"}");
    QTest::newRow("address is a number") << QByteArray("{\"tabURLs\":[1],\"activeTabIndex\":0}");
    QTest::newRow("not JSON") << QByteArray("tabURLs");
  }
  void storedSessionsThatDoNotDecodeReadAsNone() {
    QFETCH(QByteArray, stored);
    auto defaults = UserDefaults::makeScratch();
    defaults->set(WebRecordingSessionStore::kPrimaryKey, stored);
    WebRecordingSessionStore store(*defaults, QUuid(), true);
    QCOMPARE(store.snapshot(), std::nullopt);
    QCOMPARE(defaults->dataValue(WebRecordingSessionStore::kPrimaryKey), stored);  // nothing removed
  }

  void bookmarksLiveUnderTheirOwnKey() {
    auto defaults = UserDefaults::makeScratch();
    WebCaptureBookmarkStore capture(*defaults);
    capture.add(recordingBookmark(QStringLiteral("capture")));
    WebRecordingBookmarkStore store(*defaults);
    QVERIFY(store.bookmarks().isEmpty());

    const QUuid twice = QUuid::createUuid();
    store.add(recordingBookmark(QStringLiteral("a"), twice));
    store.add(recordingBookmark(QStringLiteral("b")));
    store.add(recordingBookmark(QStringLiteral("c"), twice));
    store.remove(twice);
    QCOMPARE(store.bookmarks().size(), 1);
    QCOMPARE(store.bookmarks().first().title, QStringLiteral("b"));
    store.remove(QUuid::createUuid());  // unknown: unchanged
    const QJsonArray stored = QJsonDocument::fromJson(*defaults->dataValue(QStringLiteral("Quillora.WebRecording.Bookmarks.v1"))).array();
    QCOMPARE(stored.size(), 1);
    const QJsonObject first = stored.first().toObject();
    QCOMPARE(first.value(QStringLiteral("id")).toString(), store.bookmarks().first().id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(first.value(QStringLiteral("createdAt")).toDouble(), 789015845.0);  // seconds since 2001
    QCOMPARE(WebRecordingBookmarkStore(*defaults).bookmarks(), store.bookmarks());
  }

  void aBookmarkThatDoesNotDecodeIsSkippedAndTheDataKept() {
    auto defaults = UserDefaults::makeScratch();
    const QJsonObject good = recordingBookmark(QStringLiteral("good")).toJson();
    const QByteArray data =
        QByteArray("[{\"id\":1},") + QJsonDocument(good).toJson(QJsonDocument::Compact) + QByteArray("]");
    defaults->set(WebRecordingBookmarkStore::kDefaultsKey, data);
    LogCapture log;
    WebRecordingBookmarkStore store(*defaults);
    QCOMPARE(store.bookmarks().size(), 1);
    QCOMPARE(store.bookmarks().first().title, QStringLiteral("good"));
    QVERIFY(log.contains(QStringLiteral("Skipped a stored bookmark that does not decode (Quillora.WebRecording.Bookmarks.v1)")));
    QCOMPARE(defaults->dataValue(QStringLiteral("Quillora.WebRecording.Bookmarks.v1.damaged")), data);
    // The first save keeps the good one; the damaged original stays aside.
    store.add(recordingBookmark(QStringLiteral("new")));
    QCOMPARE(WebRecordingBookmarkStore(*defaults).bookmarks().size(), 2);
    QCOMPARE(defaults->dataValue(QStringLiteral("Quillora.WebRecording.Bookmarks.v1.damaged")), data);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingStores)
#include "test_web_recording_stores.moc"
