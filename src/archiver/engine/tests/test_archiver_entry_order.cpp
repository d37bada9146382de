// Which entries of an archive the coordinator places itself, one after another, because what
// they make depends on their order; and what a tool's printed names give away of that.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archiver_entry_order.h"

#include <QtTest>

namespace {

// "f:name" a file, "d:name/" a folder, "l:name" a link, "h:name" a hard link.
QList<ArchiverListedEntry> listed(const QStringList& entries) {
  QList<ArchiverListedEntry> list;
  for (const QString& entry : entries) {
    ArchiverListedEntry item;
    item.name = entry.mid(2);
    switch (entry.at(0).toLatin1()) {
      case 'd': item.kind = ArchiverListedEntry::Kind::folder; break;
      case 'l': item.kind = ArchiverListedEntry::Kind::link; break;
      case 'h': item.kind = ArchiverListedEntry::Kind::hardLink; break;
      default: item.kind = ArchiverListedEntry::Kind::file; break;
    }
    list << item;
  }
  return list;
}

}  // namespace

class ArchiverEntryOrderTest : public QObject {
  Q_OBJECT

 private slots:
  void entriesWhoseResultDependsOnTheirOrderAreReplayed_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("everyLink");
    QTest::addColumn<QStringList>("replayed");  // the entries' names, in order
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("kept");  // the roots no tool may meet
    // What every tool does alike stays with the tool.
    QTest::newRow("plain") << QStringList{"d:a/", "f:a/b", "f:c", "l:lnk"} << false << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("a file twice") << QStringList{"f:f", "f:g", "f:f"} << false << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("a folder twice") << QStringList{"d:d/", "f:d/x", "d:d/"} << false << QStringList{} << QStringList{} << QStringList{};
    // A link made by every build of 7-Zip its own way.
    QTest::newRow("a link, for 7-Zip") << QStringList{"f:a", "l:lnk", "d:s/", "l:s/in"} << true << QStringList{"lnk", "s/in"}
                                       << QStringList{"lnk", "s/in"} << QStringList{};
    QTest::newRow("links, for 7-Zip, one with something below") << QStringList{"l:evil", "f:evil/x", "l:plain"} << true
                                                                << QStringList{"evil", "evil/x", "plain"}
                                                                << QStringList{"evil", "plain"} << QStringList{"evil"};
    // A name that changes kind, with all below it; the rest stays with the tool.
    QTest::newRow("folder then file") << QStringList{"d:d/", "f:d/x", "f:ok", "f:d"} << false << QStringList{"d/", "d/x", "d"}
                                      << QStringList{"d"} << QStringList{"d"};
    QTest::newRow("file then folder") << QStringList{"f:d", "d:d/", "f:d/x/y"} << false << QStringList{"d", "d/", "d/x/y"}
                                      << QStringList{"d"} << QStringList{"d"};
    QTest::newRow("a link twice") << QStringList{"l:l", "l:l", "f:m"} << false << QStringList{"l", "l"} << QStringList{"l"} << QStringList{"l"};
    QTest::newRow("a link then a file") << QStringList{"l:f", "f:f"} << false << QStringList{"f", "f"} << QStringList{"f"} << QStringList{"f"};
    // A link newest of its name: GNU tar makes it last, from a placeholder it knows only by its
    // inode number, which a file system may have handed on to a later entry of the name.
    QTest::newRow("a file then a link") << QStringList{"f:g", "l:g"} << false << QStringList{"g", "g"} << QStringList{"g"} << QStringList{"g"};
    QTest::newRow("a link, a file, a link")
        << QStringList{"l:h", "f:h", "l:h", "f:ok"} << false << QStringList{"h", "h", "h"} << QStringList{"h"} << QStringList{"h"};
    QTest::newRow("a hard link then a file") << QStringList{"h:f", "f:f"} << false << QStringList{"f", "f"} << QStringList{"f"} << QStringList{"f"};
    // Something below a file or a link, before or after it, by the name that spells it.
    QTest::newRow("below a link") << QStringList{"l:evil", "f:evil/pwn", "f:ok"} << false << QStringList{"evil", "evil/pwn"}
                                  << QStringList{"evil"} << QStringList{"evil"};
    QTest::newRow("below a file, first") << QStringList{"f:./d/x", "f:d"} << false << QStringList{"./d/x", "d"}
                                         << QStringList{"./d", "d"} << QStringList{"./d", "d"};
    QTest::newRow("only the topmost is a root")
        << QStringList{"l:a", "f:a/b", "f:a/b/c"} << false << QStringList{"a", "a/b", "a/b/c"} << QStringList{"a"} << QStringList{"a"};
  }
  void entriesWhoseResultDependsOnTheirOrderAreReplayed() {
    QFETCH(QStringList, entries);
    QFETCH(bool, everyLink);
    QFETCH(QStringList, replayed);
    QFETCH(QStringList, roots);
    QFETCH(QStringList, kept);
    const QList<ArchiverListedEntry> all = listed(entries);
    const ArchiverReplaySelection selection = archiverReplaySelection(all, everyLink);
    QStringList names;
    for (const qsizetype index : selection.entries) names << all.at(index).name;
    QCOMPARE(names, replayed);
    QCOMPARE(selection.roots, roots);
    QCOMPARE(selection.keptFromTheTool, kept);
    for (const QString& name : names) QVERIFY2(archiverReplayCovers(selection, name), qPrintable(name));
    for (const ArchiverListedEntry& entry : all)
      if (!names.contains(entry.name)) QVERIFY2(!archiverReplayCovers(selection, entry.name), qPrintable(entry.name));
  }

  // tar's "-v" names give away an archive that needs listing again: a name twice, or one below a
  // name printed as no folder (folders end in "/").
  void printedNamesTellWhenTheOrderMatters_data() {
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("matters");
    QTest::newRow("plain") << QStringList{"a/", "a/b", "c"} << false;
    QTest::newRow("a folder with its contents first") << QStringList{"a/b", "a/"} << false;
    QTest::newRow("a name twice") << QStringList{"f", "g", "f"} << true;
    QTest::newRow("a folder and a file") << QStringList{"d/", "d"} << true;
    QTest::newRow("below a file") << QStringList{"d/x", "d"} << true;
  }
  void printedNamesTellWhenTheOrderMatters() {
    QFETCH(QStringList, printed);
    QFETCH(bool, matters);
    QCOMPARE(archiverNamesMayDependOnOrder(printed), matters);
  }

  void listedModesGivePermissionBits() {
    QCOMPARE(archiverListedPermissions("-rwxr-x---"), std::optional<uint>(0750));
    QCOMPARE(archiverListedPermissions("drwsr-xr-t"), std::optional<uint>(0755));
    QCOMPARE(archiverListedPermissions("?rw-------"), std::optional<uint>(0600));
    QCOMPARE(archiverListedPermissions("rw-r--r--"), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(ArchiverEntryOrderTest)
#include "test_archiver_entry_order.moc"
