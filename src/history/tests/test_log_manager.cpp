#include "platform/testing/test_registry.h"
#include "history/log_manager.h"
#include "history/screenshot_file_extension.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}
}  // namespace

class LogManagerTest : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

 private slots:
  void recordsPersistAndReloadWithTheirOwnFiles() {
    const QString store = m_dir.filePath("logs/activity.json");
    const QString a = writeFile(m_dir.filePath("Screenshot 2026-12-15 at 14.03.27.png"), QByteArray(2048, 'x'));
    const QString b = writeFile(m_dir.filePath("Screenshot 2026-12-15 at 14.03.27 2.png"), QByteArray(10, 'y'));
    {
      LogManager manager(store);
      QSignalSpy changed(&manager, &LogManager::eventsChanged);
      manager.addEvent(a, LogManager::EventType::screenshot);
      manager.addEvent(b, LogManager::EventType::screenshot);
      manager.addEvent(a, LogManager::EventType::screenshot);  // the same file again: dropped
      QCOMPARE(changed.count(), 2);
    }
    LogManager reloaded(store);
    QCOMPARE(reloaded.events().size(), 2);
    const auto& first = reloaded.events()[0];
    QCOMPARE(first.filePath(), a);
    QCOMPARE(first.fileSize, 2048);
    QCOMPARE(first.type, LogManager::EventType::screenshot);
    QCOMPARE(reloaded.events()[1].filePath(), b);
    QVERIFY(first.id != reloaded.events()[1].id);
    QVERIFY(!first.bookmarkData.isEmpty());
    QVERIFY(qAbs(first.date.secsTo(QDateTime::currentDateTimeUtc())) < 60);
  }

  void missingFilesAreNotRecorded() {
    LogManager manager(m_dir.filePath("missing/activity.json"));
    manager.addEvent(m_dir.filePath("nope.png"), LogManager::EventType::screenshot);
    manager.addEvent(m_dir.filePath("no-folder/nope.png"), LogManager::EventType::screenshot);
    QVERIFY(manager.events().isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath("missing/activity.json")));
  }

  void aDamagedHistoryIsSetAsideNotOverwritten() {
    QDir(m_dir.path()).mkpath("damaged");
    const QString store = writeFile(m_dir.filePath("damaged/activity.json"), "{not json");
    LogCapture log;
    LogManager manager(store);
    QVERIFY(manager.events().isEmpty());
    QVERIFY(log.contains("Damaged capture history set aside"));
    const QStringList aside = QDir(m_dir.filePath("damaged")).entryList({"activity.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir.filePath("damaged/" + aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{not json"));
  }

  void anUnwritableStoreIsLogged() {
    const QString a = writeFile(m_dir.filePath("c.png"), "data");
    // The store's folder is a file: nothing can be written under it.
    writeFile(m_dir.filePath("blocker"), "x");
    LogCapture log;
    LogManager manager(m_dir.filePath("blocker/activity.json"));
    manager.addEvent(a, LogManager::EventType::screenshot);
    QVERIFY(log.contains("Failed to save log events: "));
    QCOMPARE(manager.events().size(), 1);
  }

  void defaultStoreLivesInApplicationSupport() {
    TestEnvironment::IsolatedHome home;
    QCOMPARE(LogManager::defaultStorePath(), home.filePath(".local/share/QuilloraLogs/activity.json"));
  }

  void formatHelpers_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("bridge");
    QTest::newRow("png") << "png" << "png" << false;
    QTest::newRow("jpeg any case") << "jPeg" << "jpg" << true;
    QTest::newRow("tiff") << "TIFF" << "tiff" << false;
    QTest::newRow("heic") << "heic" << "heic" << true;
    QTest::newRow("bmp") << "BMP" << "bmp" << true;
    QTest::newRow("webp") << "webp" << "webp" << true;
    QTest::newRow("avif") << "Avif" << "avif" << true;
    QTest::newRow("unknown") << "gif" << "png" << false;
  }
  void formatHelpers() {
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(bool, bridge);
    QCOMPARE(screenshotFileExtension(format), extension);
    QCOMPARE(screenshotFormatNeedsPNGBridge(format), bridge);
  }
};

QUILLORA_TEST_MAIN(LogManagerTest)
#include "test_log_manager.moc"
