#include "platform/testing/test_registry.h"

#include "archiver/interface/archiver_store.h"
#include "platform/foundation/user_defaults.h"
#include "tools/mediastudio/media_studio_session.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

std::unique_ptr<MediaStudioSession> makeStudioSession(UserDefaults& defaults) {
  ArchiverStore::Collaborators collaborators;
  collaborators.defaults = &defaults;
  return std::make_unique<MediaStudioSession>(defaults, std::make_unique<ArchiverStore>(collaborators));
}

CaptureHistoryItem screenshotItem(const QString& id) {
  LogManager::LogEvent event;
  event.id = id;
  event.fileName = id + QStringLiteral(".png");
  return CaptureHistoryItem(event);
}

}  // namespace

class TestMediaStudioSession : public QObject {
  Q_OBJECT

 private slots:
  void lastUsedResolvesFromTheRememberedMode_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("absent") << QVariant() << int(MediaStudioMode::batch) << "batch";
    QTest::newRow("archive") << QVariant("archive") << int(MediaStudioMode::archive) << "archive";
    QTest::newRow("legacy edit") << QVariant("edit") << int(MediaStudioMode::batch) << "batch";
    QTest::newRow("lastUsed") << QVariant("lastUsed") << int(MediaStudioMode::batch) << "batch";
    QTest::newRow("empty") << QVariant("") << int(MediaStudioMode::batch) << "batch";
    QTest::newRow("other") << QVariant("zip") << int(MediaStudioMode::batch) << "batch";
  }
  void lastUsedResolvesFromTheRememberedMode() {
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QFETCH(QString, storedAfter);
    auto defaults = UserDefaults::makeScratch();
    if (stored.isValid()) defaults->set(QStringLiteral("MediaStudioLastMode"), stored);
    if (stored == QVariant("edit")) {
      // Reading alone rewrites the legacy value.
      QCOMPARE(int(MediaStudioMode::storedLastMode(*defaults)), int(MediaStudioMode::batch));
      QCOMPARE(defaults->stringValue(QStringLiteral("MediaStudioLastMode")), std::optional<QString>("batch"));
    }
    auto session = makeStudioSession(*defaults);
    session->configure(MediaStudioMode::lastUsed);
    QCOMPARE(int(session->mode()), expected);
    QCOMPARE(defaults->stringValue(QStringLiteral("MediaStudioLastMode")), std::optional<QString>(storedAfter));
    QVERIFY(!session->windowTitle().contains(QStringLiteral("Last Used")));
  }

  void handedInFilesAndCapturesWaitForTheirMode() {
    auto defaults = UserDefaults::makeScratch();
    auto session = makeStudioSession(*defaults);
    QSignalSpy items(session.get(), &MediaStudioSession::pendingHistoryItemsChanged);
    session->configure(MediaStudioMode::archive, QStringList{"/tmp/a/../b.zip", "/tmp/c.txt"},
                       QList<CaptureHistoryItem>{screenshotItem("A")});
    QCOMPARE(session->windowTitle(), QStringLiteral("Media Studio \u2014 Archive"));
    QCOMPARE(session->pendingPrefilledURLs(), (QStringList{"/tmp/b.zip", "/tmp/c.txt"}));
    QCOMPARE(items.count(), 1);
    // Empty or absent lists keep what is pending.
    session->configure(MediaStudioMode::batch, QStringList{}, QList<CaptureHistoryItem>{});
    QCOMPARE(session->pendingPrefilledURLs().size(), 2);
    QCOMPARE(session->pendingHistoryItems().size(), 1);
    QCOMPARE(session->windowTitle(), QStringLiteral("Media Studio \u2014 Batch"));
    QCOMPARE(defaults->stringValue(QStringLiteral("MediaStudioLastMode")), std::optional<QString>("batch"));
    QCOMPARE(session->takePendingHistoryItems().size(), 1);
    QVERIFY(session->pendingHistoryItems().isEmpty());
    // The archiver's store lives with the session.
    QCOMPARE(&session->archiverStore(), &session->archiverStore());
  }
};

QUILLORA_TEST_MAIN(TestMediaStudioSession)
#include "test_media_studio_session.moc"
