#include "platform/testing/test_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Whether `path` could be made (or unmade) immutable: even root can then neither rename nor replace it.
bool setImmutable(const QString& path, bool on) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}
}  // namespace

class UserDefaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void typesSurviveAReload() {
    QTemporaryDir dir;
    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.089Z"), Qt::ISODateWithMs);
    {
      UserDefaults d(QStringLiteral("d"), dir.path());
      d.set("Bool", true);
      d.set("Int", 42);
      d.set("Big", qint64(9007199254740993LL));  // past 2^53: must not go through a double
      d.set("Double", 2.5);
      d.set("WholeDouble", 3.0);
      d.set("Data", QByteArray("\x00\x01\xff", 3));
      d.set("Date", when);
      d.set("Strings", QStringList{"a", "b"});
      d.set("Dict", QVariantMap{{"n", 1}, {"s", "x"}, {"nested", QVariantList{true, 1.5}}});
      QVERIFY(d.synchronize());
    }
    UserDefaults d(QStringLiteral("d"), dir.path());
    QCOMPARE(d.boolValue("Bool"), std::optional<bool>(true));
    QCOMPARE(d.integerValue("Int"), std::optional<qint64>(42));
    QCOMPARE(d.integerValue("Big"), std::optional<qint64>(9007199254740993LL));
    QCOMPARE(d.doubleValue("Double"), std::optional<double>(2.5));
    QCOMPARE(d.storedType("WholeDouble"), std::optional(UserDefaults::Type::Double));
    QCOMPARE(d.dataValue("Data"), std::optional<QByteArray>(QByteArray("\x00\x01\xff", 3)));
    QCOMPARE(d.dateValue("Date")->toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    QCOMPARE(d.stringArrayValue("Strings"), std::optional<QStringList>(QStringList{"a", "b"}));
    const QVariantMap dict = *d.dictionaryValue("Dict");
    QCOMPARE(dict.value("n").metaType().id(), QMetaType::LongLong);
    QCOMPARE(dict.value("s").toString(), QStringLiteral("x"));
    QCOMPARE(dict.value("nested").toList().at(0).metaType().id(), QMetaType::Bool);
    QCOMPARE(dict.value("nested").toList().at(1).toDouble(), 1.5);
  }

  void wrongTypeReadsAsAbsent_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<bool>("asDouble");
    QTest::addColumn<bool>("asString");
    QTest::newRow("string") << QVariant("12") << false << false << false << true;
    QTest::newRow("bool") << QVariant(true) << true << false << false << false;
    QTest::newRow("integer") << QVariant(3) << false << true << true << false;
    QTest::newRow("fractional double") << QVariant(1.5) << false << false << true << false;
    QTest::newRow("integral double") << QVariant(2.0) << false << true << true << false;
  }
  void wrongTypeReadsAsAbsent() {
    QFETCH(QVariant, stored);
    QFETCH(bool, asBool);
    QFETCH(bool, asInteger);
    QFETCH(bool, asDouble);
    QFETCH(bool, asString);
    auto d = UserDefaults::makeScratch();
    d->set("K", stored);
    QCOMPARE(d->boolValue("K").has_value(), asBool);
    QCOMPARE(d->integerValue("K").has_value(), asInteger);
    QCOMPARE(d->doubleValue("K").has_value(), asDouble);
    QCOMPARE(d->stringValue("K").has_value(), asString);
    QVERIFY(!d->dataValue("K").has_value());
  }

  void registeredDefaultsAnswerButAreNotStored() {
    QTemporaryDir dir;
    UserDefaults d(QStringLiteral("d"), dir.path());
    d.registerDefaults({{"Flag", true}});
    QCOMPARE(d.boolValue("Flag"), std::optional<bool>(true));
    QVERIFY(!d.hasStoredValue("Flag"));
    d.set("Flag", false);
    QCOMPARE(d.boolValue("Flag"), std::optional<bool>(false));
    d.remove("Flag");
    QCOMPARE(d.boolValue("Flag"), std::optional<bool>(true));
    d.set("Other", QVariant());  // an absent optional removes the key
    QVERIFY(!d.hasStoredValue("Other"));
  }

  void unsupportedTypeIsRefusedAndLeavesTheStore() {
    LogCapture log;
    auto d = UserDefaults::makeScratch();
    d->set("K", 1);
    QVERIFY(!d->set("K", QVariant::fromValue(QPointF(1, 2))));
    QCOMPARE(d->integerValue("K"), std::optional<qint64>(1));
    QVERIFY(log.contains("refused to store K"));
  }

  // The damaged bytes are kept aside before anything is saved; settings the user keeps elsewhere
  // behind a link (a dotfiles folder) stay there, the link in place, and the next save goes there.
  void damagedFileIsSetAsideNotOverwritten_data() {
    QTest::addColumn<bool>("behindALink");
    QTest::newRow("a file") << false;
    QTest::newRow("a link to a file elsewhere") << true;
  }
  void damagedFileIsSetAsideNotOverwritten() {
    QFETCH(bool, behindALink);
    QTemporaryDir dir;
    QTemporaryDir dotfiles;
    const QString path = dir.filePath("d.json");
    const QString file = behindALink ? dotfiles.filePath("quillora.json") : path;
    const QByteArray garbage("{ this is not json");
    {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(garbage);
    }
    if (behindALink) QVERIFY(QFile::link(file, path));
    LogCapture log;
    UserDefaults d(QStringLiteral("d"), dir.path());
    QVERIFY(d.storedKeys().isEmpty());
    QVERIFY(log.contains("damaged"));
    const QStringList aside = QDir(dir.path()).entryList({"d.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY(!QFileInfo(dir.filePath(aside.first())).isSymLink());
    QFile f(dir.filePath(aside.first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), garbage);
    d.set("K", 1);
    QVERIFY(d.synchronize());
    QCOMPARE(QDir(dir.path()).entryList({"d.json.damaged-*"}).size(), 1);
    QCOMPARE(QFileInfo(path).isSymLink(), behindALink);
    QCOMPARE(UserDefaults(QStringLiteral("d"), dir.path()).storedKeys(), QStringList{"K"});
    if (behindALink) QCOMPARE(QFileInfo(path).symLinkTarget(), file);
  }

  void wellFormedJsonWithABadValueIsAlsoSetAside() {
    QTemporaryDir dir;
    QFile f(dir.filePath("d.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"version\":1,\"values\":{\"A\":{\"type\":\"bool\",\"value\":\"yes\"}}}");
    f.close();
    UserDefaults d(QStringLiteral("d"), dir.path());
    QVERIFY(!d.hasStoredValue("A"));
    QCOMPARE(QDir(dir.path()).entryList({"d.json.damaged-*"}).size(), 1);
  }

  // A damaged file that could not be set aside at start (a read-only folder, an immutable file)
  // is still the user's when saving becomes possible: it is set aside then, never written over.
  void aDamagedFileThatStayedInPlaceIsNeverWrittenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    const QByteArray garbage("{\"version\":1,\"values\":{\"A\":");
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(garbage);
    }
    if (!setImmutable(path, true)) QSKIP("this file system cannot make a file immutable (needs root)");
    auto undo = qScopeGuard([&path] { setImmutable(path, false); });
    UserDefaults d(QStringLiteral("d"), dir.path());
    QVERIFY(d.storedKeys().isEmpty());
    QVERIFY(QDir(dir.path()).entryList({"d.json.damaged-*"}).isEmpty());  // it could not be moved
    d.set("K", 1);
    QVERIFY(!d.synchronize());
    setImmutable(path, false);  // the folder is writable again
    d.set("K", 2);
    QVERIFY(d.synchronize());
    const QStringList aside = QDir(dir.path()).entryList({"d.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), garbage);
    UserDefaults again(QStringLiteral("d"), dir.path());
    QCOMPARE(again.integerValue("K"), std::optional<qint64>(2));
  }

  void leftoverTemporaryFileNeverReplacesTheStore() {
    // A crash between writing the temporary file and the rename leaves the temporary behind;
    // the store must still read the last complete file.
    QTemporaryDir dir;
    {
      UserDefaults d(QStringLiteral("d"), dir.path());
      d.set("K", QStringLiteral("complete"));
      QVERIFY(d.synchronize());
    }
    QFile half(dir.filePath("d.json.XyZ123"));
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.write("{\"version\":1,\"values\":{\"K\":{\"type\":\"str");
    half.close();
    UserDefaults d(QStringLiteral("d"), dir.path());
    QCOMPARE(d.stringValue("K"), std::optional<QString>(QStringLiteral("complete")));
  }

  void unwritableFolderKeepsMemoryState() {
    QTemporaryDir dir;
    const QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(locked).isWritable()) QSKIP("running with privileges that ignore folder permissions");
    LogCapture log;
    UserDefaults d(QStringLiteral("d"), locked);
    d.set("K", 7);
    QVERIFY(!d.synchronize());
    QCOMPARE(d.integerValue("K"), std::optional<qint64>(7));
    QVERIFY(log.contains("could not save"));
  }

  // The handler hears of a damaged file once, with where it went, and of saves that fail only when
  // saving starts to fail: not at every failed save, and again after one that worked.
  void troublesAreToldOnceEachTimeTheStateChanges() {
    UserDefaults::setTroubleHandler([](const UserDefaults::Trouble&) {});  // what earlier tests met
    QList<UserDefaults::Trouble> told;
    UserDefaults::setTroubleHandler([&told](const UserDefaults::Trouble& trouble) { told.append(trouble); });
    const auto uninstall = qScopeGuard([] { UserDefaults::setTroubleHandler({}); });
    QTemporaryDir dir;
    {
      QFile f(dir.filePath("d.json"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("{\"version\":1,\"values\":{\"A\":");
    }
    // The folder's place taken by a file: nothing can be written there, whoever runs this.
    const QString blocked = dir.filePath("blocked");
    UserDefaults d(QStringLiteral("d"), dir.path());
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].kind, UserDefaults::Trouble::Kind::unreadable);
    QCOMPARE(told[0].setAsidePath, dir.filePath(QDir(dir.path()).entryList({"d.json.damaged-*"}).value(0)));
    QVERIFY(QFileInfo::exists(told[0].setAsidePath));

    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    UserDefaults e(QStringLiteral("e"), blocked);
    e.set("K", 1);
    QVERIFY(!e.synchronize());
    e.set("K", 2);
    QVERIFY(!e.synchronize());
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[1].kind, UserDefaults::Trouble::Kind::unsaved);
    QCOMPARE(told[1].filePath, e.filePath());
    QVERIFY(!told[1].reason.isEmpty());
    QVERIFY(QFile::remove(blocked) && QDir().mkpath(blocked));
    e.set("K", 3);
    QVERIFY(e.synchronize());
    QVERIFY(QDir(blocked).removeRecursively() && QFile(blocked).open(QIODevice::WriteOnly));
    e.set("K", 4);
    QVERIFY(!e.synchronize());
    QCOMPARE(told.size(), 3);
    QCOMPARE(told[2].kind, UserDefaults::Trouble::Kind::unsaved);
    QVERIFY(QFile::remove(blocked) && QDir().mkpath(blocked));  // lets its last save go through
  }

  // Troubles met before the application installs its handler reach it at installation.
  void aTroubleBeforeTheHandlerIsHandedOver() {
    UserDefaults::setTroubleHandler([](const UserDefaults::Trouble&) {});  // what earlier tests met
    UserDefaults::setTroubleHandler({});
    QTemporaryDir dir;
    {
      QFile f(dir.filePath("d.json"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not json");
    }
    UserDefaults d(QStringLiteral("d"), dir.path());
    QList<UserDefaults::Trouble> told;
    UserDefaults::setTroubleHandler([&told](const UserDefaults::Trouble& trouble) { told.append(trouble); });
    const auto uninstall = qScopeGuard([] { UserDefaults::setTroubleHandler({}); });
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].kind, UserDefaults::Trouble::Kind::unreadable);
  }

  void removePersistentDomainClearsFileAndValues() {
    QTemporaryDir dir;
    UserDefaults d(QStringLiteral("d"), dir.path());
    d.set("A", 1);
    QVERIFY(d.synchronize());
    QSignalSpy changed(&d, &UserDefaults::valueChanged);
    d.removePersistentDomain();
    QVERIFY(!QFile::exists(d.filePath()));
    QVERIFY(!d.hasStoredValue("A"));
    QCOMPARE(changed.count(), 1);
  }

  void changesFlushThroughTheEventLoop() {
    QTemporaryDir dir;
    UserDefaults d(QStringLiteral("d"), dir.path());
    d.set("A", 1);
    QTRY_VERIFY(QFile::exists(d.filePath()));
    UserDefaults other(QStringLiteral("d"), dir.path());
    QCOMPARE(other.integerValue("A"), std::optional<qint64>(1));
  }

  // Termination writes every store at once, without waiting for the event loop.
  void synchronizeAllWritesPendingChangesOfEveryStore() {
    QTemporaryDir dir;
    UserDefaults a(QStringLiteral("a"), dir.path());
    UserDefaults b(QStringLiteral("b"), dir.path());
    a.set("A", true);
    b.set("B", QStringLiteral("kept"));
    UserDefaults::synchronizeAll();
    QCOMPARE(UserDefaults(QStringLiteral("a"), dir.path()).boolValue("A"), std::optional<bool>(true));
    QCOMPARE(UserDefaults(QStringLiteral("b"), dir.path()).stringValue("B"), std::optional<QString>("kept"));
  }

  // The standard domain takes over the older domain's file once and leaves that file as it was.
  void theStandardDomainTakesOverTheOlderDomainOnce() {
    TestEnvironment::IsolatedHome home;
    QTemporaryDir scratch;
    {
      UserDefaults old(UserDefaults::legacyDomain(), scratch.path());
      old.set("UITheme", QStringLiteral("dark"));
      old.set("ShowInformationNotes", false);
      QVERIFY(old.synchronize());
    }
    const QString configFolder = home.filePath(QStringLiteral(".config/quillora"));
    QVERIFY(QDir().mkpath(configFolder));
    const QString oldPath = QDir(configFolder).filePath(QStringLiteral("com.quillora.Quillora.json"));
    QVERIFY(QFile::copy(QDir(scratch.path()).filePath(QStringLiteral("com.quillora.Quillora.json")), oldPath));
    QFile oldFile(oldPath);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = oldFile.readAll();

    UserDefaults& standard = UserDefaults::standard();
    QCOMPARE(standard.domain(), QStringLiteral("com.orbitalquarry.Quillora"));
    QCOMPARE(standard.filePath(), QDir(configFolder).filePath(QStringLiteral("com.orbitalquarry.Quillora.json")));
    QVERIFY(QFile::exists(standard.filePath()));
    QCOMPARE(standard.stringValue("UITheme"), std::optional<QString>("dark"));
    QCOMPARE(standard.boolValue("ShowInformationNotes"), std::optional<bool>(false));
    QFile after(oldPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), oldBytes);

    // Once the new file exists, the old one is not read again.
    UserDefaults reopened(UserDefaults::defaultDomain(), configFolder);
    QCOMPARE(reopened.stringValue("UITheme"), std::optional<QString>("dark"));
  }
};

QUILLORA_TEST_MAIN(UserDefaultsTest)
#include "test_user_defaults.moc"
