#include "platform/testing/test_registry.h"
#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/seven_zip_locator.h"
#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

void writeLocatorStub(const QString& path, const QByteArray& script = "#!/bin/sh\nexit 0\n") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(script);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

int countLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return int(file.readAll().count('\n'));
}

}  // namespace

class SevenZipLocatorTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  // Only the test's own folders: nothing of this machine's real tools or home.
  SevenZipLocatorPlaces isolatedPlaces(const QString& name) const {
    SevenZipLocatorPlaces places;
    places.homeFolder = path(name + "/home");
    places.loginShell = "/bin/false";
    return places;
  }

  // A login shell that knows a 7z the folders do not hold; it counts its runs.
  QString fakeShell(const QString& name, const QByteArray& body) {
    const QString shell = path(name + "/shell");
    writeLocatorStub(shell, "#!/bin/sh\necho run >> '" + QFile::encodeName(path(name + "/runs")) + "'\n" +
                               "[ \"$1\" = -lc ] || exit 3\n" + body);
    return shell;
  }

 private slots:
  void customPathWinsAndBadOnesArePassedOver() {
    writeLocatorStub(path("custom/t/7zz"));
    SevenZipLocatorPlaces places = isolatedPlaces("custom");
    places.candidateFolders = {"/usr/bin"};
    writeLocatorStub(path("custom/app/7zz"));
    places.applicationFolders = {path("custom/app")};
    SevenZipLocator locator(places);

    locator.setCustomPath(" " + path("custom/t/7zz") + "\n");
    QCOMPARE(locator.locateSevenZipTool(), path("custom/t/7zz"));

    // The settings source is read by interface-thread lookups; a worker uses what it last gave.
    QString setting = path("custom/app/7zz");
    locator.setCustomPathSource([&setting] { return setting; });
    QCOMPARE(locator.locateSevenZipTool(), path("custom/app/7zz"));
    setting = path("custom/t/7zz");
    std::optional<QString> fromWorker;
    std::thread([&] { fromWorker = locator.locateSevenZipTool(); }).join();
    QCOMPARE(fromWorker, path("custom/app/7zz"));
    locator.refreshCustomPath();
    std::thread([&] { fromWorker = locator.locateSevenZipTool(); }).join();
    QCOMPARE(fromWorker, path("custom/t/7zz"));
    locator.setCustomPathSource({});

    QFile plain(path("custom/t/plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& bad : {path("custom/t/plain"), path("custom/t/missing"), path("custom/t"), QString("t/7zz"),
                               QString("~/7zz"), QString()}) {
      locator.setCustomPath(bad);
      QCOMPARE(locator.locateSevenZipTool(), path("custom/app/7zz"));  // the shipped tool comes next
    }
  }

  // 7-Zip's own "7zz" wherever it is (p7zip's "7z" beside it in /usr/bin, or one in a folder asked
  // earlier, would extract some archives differently), then "7z", then "7za"; folders in order
  // within a name, ~/.local/bin last.
  void sevenZipsOwnBuildIsPreferredWhereverItIs_data() {
    QTest::addColumn<QStringList>("tools");  // relative to the test's folder: a, b and home/.local/bin
    QTest::addColumn<QString>("found");
    QTest::newRow("beside p7zip") << QStringList{"a/7z", "a/7za", "a/7zz"} << "a/7zz";
    QTest::newRow("in a later folder") << QStringList{"a/7z", "b/7zz"} << "b/7zz";
    QTest::newRow("in the home bin") << QStringList{"a/7z", "home/.local/bin/7zz"} << "home/.local/bin/7zz";
    QTest::newRow("7z before 7za") << QStringList{"a/7za", "b/7z"} << "b/7z";
    QTest::newRow("folders in order") << QStringList{"b/7z", "a/7z"} << "a/7z";
    QTest::newRow("home bin alone") << QStringList{"home/.local/bin/7za"} << "home/.local/bin/7za";
  }
  void sevenZipsOwnBuildIsPreferredWhereverItIs() {
    QFETCH(QStringList, tools);
    QFETCH(QString, found);
    const QString root = QString("order/%1").arg(QTest::currentDataTag()).replace(' ', '_');
    SevenZipLocatorPlaces places = isolatedPlaces(root);
    places.candidateFolders = {path(root + "/a"), path(root + "/b")};
    for (const QString& tool : tools) writeLocatorStub(path(root + "/" + tool));
    SevenZipLocator locator(places);
    QCOMPARE(locator.locateSevenZipTool().value_or("none"), path(root + "/" + found));
  }

  // The login shell is asked for "7zz" first too.
  void theShellIsAskedForSevenZipsOwnBuildFirst() {
    SevenZipLocatorPlaces places = isolatedPlaces("shellorder");
    writeLocatorStub(path("shellorder/user/bin/7z"));
    writeLocatorStub(path("shellorder/user/bin/7zz"));
    places.loginShell = fakeShell("shellorder", "PATH='" + QFile::encodeName(path("shellorder/user/bin")) +
                                                    "':$PATH exec /bin/sh -c \"$2\"\n");
    SevenZipLocator locator(places);
    QCOMPARE(locator.sevenZipShellLookup(), path("shellorder/user/bin/7zz"));
  }

  void realToolIsFoundInTheStandardPlaces() {
    SevenZipLocatorPlaces places = SevenZipLocator::standardPlaces();
    QCOMPARE(places.candidateFolders, (QStringList{"/usr/local/bin", "/usr/bin"}));
    QVERIFY(QFileInfo(places.loginShell).isExecutable());
    SevenZipLocator locator(places);
    const auto found = locator.locateSevenZipTool();
    QVERIFY(found);
    QVERIFY(QFileInfo(*found).isExecutable());
    // The 7zip package is installed (bootstrap), and wins over p7zip-full's "7z" where that is too.
    QVERIFY2(found->endsWith("/7zz"), qPrintable(*found));
  }

  void interfaceThreadSchedulesOneShellLookup() {
    SevenZipLocatorPlaces places = isolatedPlaces("shell");
    writeLocatorStub(path("shell/user/bin/7zz"));
    places.loginShell = fakeShell("shell", "sleep 0.3\nPATH='" + QFile::encodeName(path("shell/user/bin")) +
                                               "':$PATH exec /bin/sh -c \"$2\"\n");
    SevenZipLocator locator(places);

    QCOMPARE(locator.locateSevenZipTool(), std::nullopt);  // never waits for the shell here
    QCOMPARE(locator.locateSevenZipTool(), std::nullopt);
    QVERIFY(locator.waitForBackgroundLookup(10000));
    QCOMPARE(locator.locateSevenZipTool(), path("shell/user/bin/7zz"));
    QCOMPARE(locator.locateSevenZipTool(), path("shell/user/bin/7zz"));
    QCOMPARE(countLines(path("shell/runs")), 1);

    // A new custom path forgets the shell's answer: the next lookup asks again.
    locator.resetSevenZipExecutableLookup();
    QCOMPARE(locator.locateSevenZipTool(), std::nullopt);
    QVERIFY(locator.waitForBackgroundLookup(10000));
    QCOMPARE(locator.locateSevenZipTool(), path("shell/user/bin/7zz"));
    QCOMPARE(countLines(path("shell/runs")), 2);

    // A worker asks the shell itself and waits for its answer.
    SevenZipLocator fresh(places);
    std::optional<QString> fromWorker;
    std::thread worker([&] { fromWorker = fresh.locateSevenZipTool(); });
    worker.join();
    QCOMPARE(fromWorker, path("shell/user/bin/7zz"));
    QCOMPARE(fresh.locateSevenZipTool(), path("shell/user/bin/7zz"));  // cached
    QCOMPARE(countLines(path("shell/runs")), 3);
  }

  void shellAnswersThatAreNotToolsGiveNothing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("alias") << QByteArray("echo \"alias 7z='/usr/bin/7zz'\"\n");
    QTest::newRow("function") << QByteArray("echo 7z\n");
    QTest::newRow("failure") << QByteArray("echo /usr/bin/7zz; exit 1\n");
    QFile plain(path("plain-7z"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QTest::newRow("not executable") << QByteArray("echo '" + QFile::encodeName(plain.fileName()) + "'\n");
    QTest::newRow("nothing") << QByteArray("exit 0\n");
  }
  void shellAnswersThatAreNotToolsGiveNothing() {
    QFETCH(QByteArray, body);
    SevenZipLocatorPlaces places = isolatedPlaces(QTest::currentDataTag());
    places.loginShell = fakeShell(QTest::currentDataTag(), body);
    SevenZipLocator locator(places);
    QCOMPARE(locator.sevenZipShellLookup(), std::nullopt);
    QCOMPARE(countLines(path(QString(QTest::currentDataTag()) + "/runs")), 1);
  }

  void hangingShellIsEndedWithinItsTimeLimit() {
    SevenZipLocatorPlaces places = isolatedPlaces("hang");
    places.loginShell = fakeShell("hang", "trap '' TERM\nsleep 20\necho /usr/bin/7zz\n");
    SevenZipLocator locator(places);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(locator.sevenZipShellLookup(), std::nullopt);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= 5500 && took < 8000, qPrintable(QString::number(took)));  // 5 s, then 1 s of grace
  }

  void itemByteSizeCountsRegularFilesOnly() {
    const QString folder = path("sizes/folder");
    QVERIFY(QDir().mkpath(folder + "/inner/.hidden"));
    QFile ten(folder + "/ten.bin");
    QVERIFY(ten.open(QIODevice::WriteOnly));
    ten.write(QByteArray(10, 'x'));
    ten.close();
    QFile big(path("sizes/big.bin"));  // sparse: 1 GB without the disk space
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(1) << 30));
    big.close();
    QVERIFY(QFile::link(path("sizes/big.bin"), folder + "/link-to-big"));
    QVERIFY(QFile::link(path("sizes"), folder + "/inner/link-to-parent"));  // a loop if followed
    QCOMPARE(itemByteSize(folder), qint64(10));

    QFile hidden(folder + "/inner/.hidden/h");
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.write("abc");
    hidden.close();
    QCOMPARE(itemByteSize(folder), qint64(13));
    QCOMPARE(itemByteSize(folder + "/ten.bin"), qint64(10));
    QCOMPARE(itemByteSize(path("sizes/missing")), qint64(0));
    QCOMPARE(itemByteSize(QString()), qint64(0));
  }

  void desktopIsTheXdgFolder() {
    TestEnvironment::IsolatedHome home;
    QCOMPARE(userDesktopDirectory(), home.filePath("Desktop"));
  }
};

QUILLORA_TEST_MAIN(SevenZipLocatorTest)
#include "test_seven_zip_locator.moc"
