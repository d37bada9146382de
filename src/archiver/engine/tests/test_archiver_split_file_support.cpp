#include "platform/testing/test_registry.h"
#include "archiver/engine/archiver_split_file_support.h"

#include <QtTest>

namespace Split = ArchiverSplitFileSupport;

class ArchiverSplitFileSupportTest : public QObject {
  Q_OBJECT

 private slots:
  void recognisesOneCompleteSet_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("ordered");  // empty: no set
    QTest::addColumn<QString>("baseName");
    QTest::newRow("shuffled") << QStringList{"/d/b.7z.003", "/d/b.7z.001", "/d/b.7z.002"}
                              << QStringList{"/d/b.7z.001", "/d/b.7z.002", "/d/b.7z.003"} << "b.7z";
    QTest::newRow("single first part") << QStringList{"/d/backup.7z.001"} << QStringList{"/d/backup.7z.001"} << "backup.7z";
    QTest::newRow("part forms mixed") << QStringList{"/d/X.part2", "/d/X.001"} << QStringList{"/d/X.001", "/d/X.part2"} << "X";
    QTest::newRow("part suffix any case") << QStringList{"/d/movie.part1", "/d/movie.PART02"}
                                          << QStringList{"/d/movie.part1", "/d/movie.PART02"} << "movie";
    QTest::newRow("gap") << QStringList{"/d/b.7z.001", "/d/b.7z.003"} << QStringList() << "";
    QTest::newRow("no first part") << QStringList{"/d/b.7z.002", "/d/b.7z.003"} << QStringList() << "";
    QTest::newRow("names differ in case") << QStringList{"/d/Movie.001", "/d/movie.002"} << QStringList() << "";
    QTest::newRow("two names") << QStringList{"/d/a.001", "/d/b.002"} << QStringList() << "";
    QTest::newRow("same part twice") << QStringList{"/d/a.001", "/d/a.001"} << QStringList() << "";
    QTest::newRow("numbering from zero") << QStringList{"/d/data.000"} << QStringList() << "";
    QTest::newRow("four digits") << QStringList{"/d/data.0001"} << QStringList() << "";
    QTest::newRow("number not at the end") << QStringList{"/d/movie.part1.rar"} << QStringList() << "";
    QTest::newRow("nothing before the number") << QStringList{"/d/.001"} << QStringList() << "";
    QTest::newRow("mixed with another file") << QStringList{"/d/a.001", "/d/notes.txt"} << QStringList() << "";
    QTest::newRow("empty") << QStringList() << QStringList() << "";
  }
  void recognisesOneCompleteSet() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, ordered);
    QFETCH(QString, baseName);
    const std::optional<Split::SplitFileSet> set = Split::splitFileSets(files);
    if (ordered.isEmpty()) {
      QVERIFY(!set);
      return;
    }
    QVERIFY(set);
    QCOMPARE(set->partURLs, ordered);
    QCOMPARE(set->outputBaseName, baseName);
  }

  void volumeSizes() {
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::none, "9m"), std::nullopt);
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::mb100, ""), std::optional<QString>("100m"));
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::mb650, ""), std::optional<QString>("650m"));
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::dvd4700, ""), std::optional<QString>("4700m"));
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::custom, "  2g \n"), std::optional<QString>("2g"));
    QCOMPARE(volumeSizeArgument(ArchiverVolumeSplitPreset::custom, " \n "), std::nullopt);
    QCOMPARE(fromRawValue<ArchiverVolumeSplitPreset>("dvd4700"), std::optional(ArchiverVolumeSplitPreset::dvd4700));
    QCOMPARE(fromRawValue<ArchiverVolumeSplitPreset>("DVD4700"), std::nullopt);
    QCOMPARE(rawValue(ArchiverVolumeSplitPreset::mb650), QString("mb650"));
  }
};

QUILLORA_TEST_MAIN(ArchiverSplitFileSupportTest)
#include "test_archiver_split_file_support.moc"
