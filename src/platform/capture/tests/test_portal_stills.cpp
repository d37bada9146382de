// The parts of the portal's stills that need no desktop: cutting a display out of the desktop's
// picture, and reading only what an answer may name.
#include "platform/testing/test_registry.h"
#include "platform/capture/pipewire/pipewire_pixels.h"
#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/capture/portal/desktop_screenshot_request.h"
#include "platform/capture/portal/kept_screenshot_names.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/capture/portal/screenshot_request_record.h"
#include "platform/capture/portal/portal_still_source.h"
#include "platform/capture/portal/screenshot_permission.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <utility>

namespace {

// A PNG picture of `size`, as a screenshot tool writes one.
QByteArray pngOfSize(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The whole desktop as this process sees it (all its displays, at scale 1).
QSize wholeDesktop() {
  QRect box;
  for (const QScreen* screen : QGuiApplication::screens()) box |= screen->geometry();
  return box.size();
}

}  // namespace

class TestPortalStills : public QObject {
  Q_OBJECT

 private slots:
  // Two displays side by side, each a colour of its own; a picture at twice the layout's size is
  // what a desktop with scaled displays gives.
  void cutsEachDisplayOutOfTheDesktop_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("left") << 1 << QRect(0, 0, 300, 100) << QRect(0, 0, 200, 100) << QSize(200, 100) << QColor(Qt::red);
    QTest::newRow("right") << 1 << QRect(0, 0, 300, 100) << QRect(200, 0, 100, 100) << QSize(100, 100)
                           << QColor(Qt::green);
    QTest::newRow("scaled") << 2 << QRect(0, 0, 300, 100) << QRect(200, 0, 100, 100) << QSize(200, 200)
                            << QColor(Qt::green);
    QTest::newRow("layout not at the origin")
        << 1 << QRect(-200, 0, 300, 100) << QRect(-200, 0, 200, 100) << QSize(200, 100) << QColor(Qt::red);
    QTest::newRow("outside") << 1 << QRect(0, 0, 300, 100) << QRect(400, 0, 100, 100) << QSize(0, 0) << QColor();
  }

  void cutsEachDisplayOutOfTheDesktop() {
    QFETCH(int, scale);
    QFETCH(QRect, bounds);
    QFETCH(QRect, display);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QImage desktop(300 * scale, 100 * scale, QImage::Format_RGB32);
    QPainter painter(&desktop);
    painter.fillRect(0, 0, 200 * scale, 100 * scale, Qt::red);
    painter.fillRect(200 * scale, 0, 100 * scale, 100 * scale, Qt::green);
    painter.end();
    const QImage cut = PortalStillSource::cutDisplay(desktop, bounds, display);
    QCOMPARE(cut.size(), size);
    if (size.isEmpty()) return;
    // Nothing of the neighbour at the edges.
    QCOMPARE(cut.pixelColor(0, 0), colour);
    QCOMPARE(cut.pixelColor(cut.width() - 1, cut.height() - 1), colour);
  }

  // The answer's file is read only when it is a local picture; anything else is a failure that
  // says why, and the file itself is never touched.
  void readsOnlyALocalPicture() {
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("shot.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    QVERIFY(image.save(picture));
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    QString error;
    const QImage read = PortalScreenshot::readAnswer(QUrl::fromLocalFile(picture).toString(), &error);
    QCOMPARE(read.size(), QSize(40, 30));
    QCOMPARE(read.pixelColor(5, 5), QColor(10, 20, 30));
    QVERIFY(QFile::exists(picture));

    for (const QString& uri : {QStringLiteral("https://localhost/shot.png"), QUrl::fromLocalFile(text).toString(),
                               QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png"))).toString(),
                               QUrl::fromLocalFile(folder.path()).toString(), QString()}) {
      error.clear();
      QVERIFY2(PortalScreenshot::readAnswer(uri, &error).isNull(), qPrintable(uri));
      QVERIFY2(!error.isEmpty(), qPrintable(uri));
    }
    QVERIFY(QFile::exists(text));
  }

  // GNOME streams a window as BGRx with its alpha in the padding byte; other producers leave that
  // byte constant or fill it at random, and a picture of theirs must stay opaque.
  void tellsAlphaFromPadding_data() {
    QTest::addColumn<QString>("padding");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("all 255") << QStringLiteral("255") << false;
    QTest::newRow("all 0") << QStringLiteral("0") << false;
    QTest::newRow("at random") << QStringLiteral("random") << false;
    QTest::newRow("a window's shadow") << QStringLiteral("shadow") << true;
  }

  void tellsAlphaFromPadding() {
    QFETCH(QString, padding);
    QFETCH(bool, alpha);
    QImage picture(40, 30, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < picture.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        const bool body = x >= 8 && x < 32 && y >= 8 && y < 22;
        seed = seed * 1103515245u + 12345u;
        if (padding == QLatin1String("shadow"))
          row[x] = body ? qRgba(20, 60, 220, 255) : (x >= 4 && x < 36 ? qRgba(0, 0, 0, 128) : qRgba(0, 0, 0, 0));
        else if (padding == QLatin1String("random"))
          row[x] = qRgba(20, 60, 220, int(seed >> 24));
        else
          row[x] = qRgba(20, 60, 220, padding.toInt());
      }
    }
    QCOMPARE(PipeWirePixels::paddingHoldsAlpha(picture), alpha);
  }

  // The desktop's file for our request is told from what was there before by more than its
  // name: a file moved or linked in under the answer's name, a link, a folder, or a file already
  // there stays; only a file born after the request goes, in a listed folder and (by its birth
  // time) in one that was not.
  void removesOnlyWhatTheDesktopMadeAfterTheRequest() {
    QTemporaryDir listed, unlisted;
    const auto write = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write("png") == 3;
    };
    const QString old = listed.filePath(QStringLiteral("Screenshot.png"));
    const QString users = listed.filePath(QStringLiteral("holiday.png"));
    QVERIFY(write(old));
    QVERIFY(write(users));
    QVERIFY(write(unlisted.filePath(QStringLiteral("before.png"))));
    QTest::qWait(20);  // past the filesystem clock's tick
    const PortalScreenshot::FolderSnapshot snapshot({listed.path()});

    const QString fresh = listed.filePath(QStringLiteral("Screenshot-1.png"));
    const QString linked = listed.filePath(QStringLiteral("Screenshot-2.png"));
    const QString symlink = listed.filePath(QStringLiteral("Screenshot-3.png"));
    const QString elsewhere = unlisted.filePath(QStringLiteral("Screenshot.png"));
    QVERIFY(write(fresh));
    QVERIFY(QFile::link(users, symlink));
    QVERIFY(::link(QFile::encodeName(users).constData(), QFile::encodeName(linked).constData()) == 0);
    QVERIFY(QDir(listed.path()).mkdir(QStringLiteral("Screenshot-4.png")));
    QVERIFY(write(elsewhere));

    const auto uri = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };
    QVERIFY(!PortalScreenshot::removeIfNew(uri(old), snapshot));
    QVERIFY(!PortalScreenshot::removeIfNew(uri(linked), snapshot));
    QVERIFY(!PortalScreenshot::removeIfNew(uri(symlink), snapshot));
    QVERIFY(!PortalScreenshot::removeIfNew(uri(listed.filePath(QStringLiteral("Screenshot-4.png"))), snapshot));
    QVERIFY(!PortalScreenshot::removeIfNew(uri(unlisted.filePath(QStringLiteral("before.png"))), snapshot));
    QVERIFY(!PortalScreenshot::removeIfNew(QStringLiteral("https://localhost/Screenshot.png"), snapshot));
    for (const QString& path : {old, users, linked, symlink, unlisted.filePath(QStringLiteral("before.png"))})
      QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));

    QVERIFY(PortalScreenshot::removeIfNew(uri(fresh), snapshot));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(PortalScreenshot::removeIfNew(uri(elsewhere), snapshot));
    QVERIFY(!QFile::exists(elsewhere));
    // An answer's folder is listed before the next request.
    QVERIFY(PortalScreenshot::answerFolders().contains(QFileInfo(unlisted.path()).canonicalFilePath()));
  }

  // A file at one of the desktop's names is taken for the one it wrote for a request of ours only
  // by every sign the request's record gives: a name of the kind that backend gives in a folder it
  // writes in, of the request's seconds for KDE's; not there before; one link; born within the
  // request's window; empty or a PNG. The record reads the same after a trip through its file.
  void tellsTheDesktopsFileByTheRequestsRecord_data() {
    QTest::addColumn<QString>("name");
    // png: of the whole desktop's size; smaller png: of another size (a window's, say)
    QTest::addColumn<QString>("made");  // png, smaller png, empty, text, link, hard link, before
    QTest::addColumn<bool>("usersAside");  // the user's entry at that name was moved aside
    QTest::addColumn<bool>("desktops");
    const QString second = DesktopScreenshotNames::kdeName(QDateTime::currentDateTime().addSecs(2));
    const QString pastSecond = DesktopScreenshotNames::kdeName(QDateTime::currentDateTime().addSecs(-90));
    QTest::newRow("GNOME's next name") << "Screenshot-1.png" << "png" << false << true;
    QTest::newRow("GNOME's first name") << "Screenshot.png" << "png" << false << true;
    QTest::newRow("KDE's, of a second of the request") << second << "png" << true << true;
    QTest::newRow("KDE's, begun and never written") << second << "empty" << true << true;
    QTest::newRow("KDE's name, empty, nobody's aside") << second << "empty" << false << false;
    QTest::newRow("KDE's name, another program's picture") << second << "smaller png" << false << false;
    QTest::newRow("GNOME's name, another program's picture") << "Screenshot-1.png" << "smaller png" << false << false;
    QTest::newRow("KDE's, of a second before it") << pastSecond << "png" << false << false;
    QTest::newRow("the user's, there before") << "Screenshot-2.png" << "before" << false << false;
    QTest::newRow("not a picture") << "Screenshot-3.png" << "text" << false << false;
    QTest::newRow("a link to the user's") << "Screenshot-4.png" << "link" << false << false;
    QTest::newRow("a second name of the user's") << "Screenshot-5.png" << "hard link" << false << false;
    QTest::newRow("another program's name") << "Screenshot from today.png" << "png" << false << false;
    QTest::newRow("almost GNOME's") << "Screenshot-1a.png" << "png" << false << false;
  }
  void tellsTheDesktopsFileByTheRequestsRecord() {
    QFETCH(QString, name);
    QFETCH(QString, made);
    QFETCH(bool, usersAside);
    QFETCH(bool, desktops);
    QTemporaryDir folder;
    const QString users = folder.filePath(QStringLiteral("holiday.png"));
    const QString path = folder.filePath(name);
    const auto write = [](const QString& at, const QByteArray& bytes) {
      QFile file(at);
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QSize desktop(64, 48);
    const QByteArray png = pngOfSize(desktop);
    QVERIFY(write(users, png));
    if (made == QLatin1String("before")) QVERIFY(write(path, png));
    QTest::qWait(20);  // past the filesystem clock's tick
    const PortalScreenshot::FolderSnapshot snapshot({folder.path()});
    ScreenshotRequestRecord record;
    record.pid = 1;
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    record.beganNs = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    record.untilNs = record.beganNs + 60'000'000'000;
    record.firstSecond = QDateTime::currentDateTime().addSecs(-1);
    record.lastSecond = record.firstSecond.addSecs(600);
    record.desktopSizes = {QSize(32, 24), desktop};
    if (usersAside) record.aside << KeptNames::Aside{path, folder.filePath(QLatin1Char('.') + name + QStringLiteral(".1-abcdef.kept"))};
    ScreenshotRequestRecord::Folder listed;
    listed.path = DesktopScreenshotNames::canonicalFolder(folder.path());
    listed.kdeNames = listed.gnomeNames = true;
    for (const auto& [entry, file] : snapshot.entriesIn(listed.path)) {
      listed.before.insert(entry);
      listed.files.insert(file);
    }
    record.folders << listed;
    if (made == QLatin1String("png")) QVERIFY(write(path, png));
    if (made == QLatin1String("smaller png")) QVERIFY(write(path, pngOfSize(QSize(640, 480))));
    if (made == QLatin1String("empty")) QVERIFY(write(path, {}));
    if (made == QLatin1String("text")) QVERIFY(write(path, "a note"));
    if (made == QLatin1String("link")) QVERIFY(QFile::link(users, path));
    if (made == QLatin1String("hard link"))
      QVERIFY(::link(QFile::encodeName(users).constData(), QFile::encodeName(path).constData()) == 0);
    const QStringList expected = desktops ? QStringList{QFileInfo(path).absoluteFilePath()} : QStringList();
    QCOMPARE(record.desktopFilesNow(), expected);
    const std::optional<ScreenshotRequestRecord> reread = ScreenshotRequestRecord::fromJson(record.toJson());
    QVERIFY(reread);
    QCOMPARE(reread->desktopFilesNow(), expected);
    // While the process lives the answer names the desktop's file: nothing else is taken by its
    // signs but an empty one the desktop made for a request it answered as failed.
    QCOMPARE(record.desktopFilesNow(ScreenshotRequestRecord::Signs::answer), QStringList());
    const bool emptyAtItsName = made == QLatin1String("empty");
    QCOMPARE(record.desktopFilesNow(ScreenshotRequestRecord::Signs::emptyAtNames),
             emptyAtItsName ? QStringList{QFileInfo(path).absoluteFilePath()} : QStringList());
    // Not in a folder of that backend's, nor past the request's window.
    ScreenshotRequestRecord elsewhere = record;
    elsewhere.folders.first().kdeNames = elsewhere.folders.first().gnomeNames = false;
    QCOMPARE(elsewhere.desktopFilesNow(), QStringList());
    ScreenshotRequestRecord earlier = record;
    earlier.beganNs -= 600'000'000'000;
    earlier.untilNs = earlier.beganNs + 60'000'000'000;
    QCOMPARE(earlier.desktopFilesNow(), QStringList());
  }

  // The folders a backend writes in under its own names: GNOME's Pictures and home, KDE's Pictures,
  // and none for another backend that no answer of this run has named one in.
  void knowsWhereEachBackendWrites() {
    const QString pictures = DesktopScreenshotNames::canonicalFolder(StandardFolders::pictures());
    const QString home = DesktopScreenshotNames::canonicalFolder(StandardFolders::home());
    const PortalScreenshot::DesktopFolders gnome = PortalScreenshot::desktopFolders(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome"));
    QVERIFY(gnome.gnomeNames.contains(pictures) && gnome.gnomeNames.contains(home));
    QVERIFY(!gnome.kdeNames.contains(pictures));
    const PortalScreenshot::DesktopFolders kde = PortalScreenshot::desktopFolders(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"));
    QVERIFY(kde.kdeNames.contains(pictures) && !kde.kdeNames.contains(home));
    QVERIFY(!kde.gnomeNames.contains(pictures) && !kde.gnomeNames.contains(home));
    const PortalScreenshot::DesktopFolders other = PortalScreenshot::desktopFolders(QString());
    QVERIFY(!other.kdeNames.contains(pictures) && !other.gnomeNames.contains(pictures) && !other.gnomeNames.contains(home));
  }

  // The desktop's access dialog is asked of the service the portal's front end would pick: by the
  // session's desktops in their order, among the portal files by name, one that offers it.
  void findsTheDesktopsAccessDialog_data() {
    QTest::addColumn<QString>("desktops");
    QTest::addColumn<QString>("service");
    QTest::newRow("GNOME: the shell's, before the GTK backend's") << "GNOME" << "org.gnome.Shell.Portal";
    QTest::newRow("a desktop named after GNOME, any case") << "ubuntu:gnome" << "org.gnome.Shell.Portal";
    QTest::newRow("the first desktop that has one") << "KDE:GNOME" << "org.freedesktop.impl.portal.desktop.kde";
    QTest::newRow("none for this desktop") << "sway" << "";
    QTest::newRow("no desktop named") << "" << "";
  }

  // What a run that ended between moving the user's files out of the desktop's way and putting
  // them back left aside goes back to its name, whatever second it is named for, even under this
  // run's PID (a sandbox's PIDs repeat from one start to the next); one whose name is taken again
  // stays, and is said once. What this run moved aside is its own to put back; another copy that
  // still runs keeps its own.
  void entriesLeftAsideByAnEndedRunGoBack() {
    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
      QFile file(QDir(folder.path()).filePath(name));
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const pid_t peer = ::fork();
    QVERIFY(peer >= 0);
    if (peer == 0) {
      ::pause();
      ::_exit(0);
    }
    const auto endPeer = qScopeGuard([peer] {
      ::kill(peer, SIGKILL);
      ::waitpid(peer, nullptr, 0);
    });
    const QString samePid = QStringLiteral(".Screenshot_20250101_120002.png.%1-abcdef.kept").arg(::getpid());
    const QString peers = QStringLiteral(".Screenshot_20250101_120004.png.%1-abcdef.kept").arg(peer);
    const QString coming =
        QStringLiteral(".%1.1-abcdef.kept")
            .arg(QDateTime::currentDateTime().addSecs(30).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'")));
    QVERIFY(write(QStringLiteral(".Screenshot_20250101_120000.png.1-abcdef.kept"), "first"));
    QVERIFY(write(QStringLiteral(".Screenshot_20250101_120001.png.1-ghijkl.kept"), "second"));
    QVERIFY(write(QStringLiteral("Screenshot_20250101_120001.png"), "taken since"));
    QVERIFY(write(samePid, "an ended run's of this PID"));
    QVERIFY(write(QStringLiteral("Screenshot_20250101_120003.png"), "this run's"));
    QVERIFY(write(peers, "a running copy's"));
    QVERIFY(write(coming, "a second to come"));
    KeptNames thisRun(folder.path(), QDateTime(QDate(2025, 1, 1), QTime(12, 0, 3)), 1);
    const QDir dir(folder.path());
    QVERIFY(!dir.exists(QStringLiteral("Screenshot_20250101_120003.png")));
    QStringList told;
    PortalScreenshot::setTroubleTeller([&](const QString& body) { told << body; });
    const auto noTeller = qScopeGuard([] { PortalScreenshot::setTroubleTeller({}); });
    QCOMPARE(KeptNames::returnLeftAside(folder.path()), 3);
    QCOMPARE(KeptNames::returnLeftAside(folder.path()), 0);
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    const QString thisRunsAside = entries.filter(QStringLiteral(".Screenshot_20250101_120003.png.")).value(0);
    QVERIFY2(!thisRunsAside.isEmpty(), qPrintable(entries.join(QLatin1Char(' '))));
    entries.sort();
    QStringList expected{QStringLiteral(".Screenshot_20250101_120001.png.1-ghijkl.kept"), thisRunsAside, peers,
                         coming.mid(1).section(QStringLiteral(".png."), 0, 0) + QStringLiteral(".png"),
                         QStringLiteral("Screenshot_20250101_120000.png"), QStringLiteral("Screenshot_20250101_120001.png"),
                         QStringLiteral("Screenshot_20250101_120002.png")};
    expected.sort();
    QCOMPARE(entries, expected);
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("Screenshot_20250101_120000.png"), QByteArray("first")},
                                      std::pair{QStringLiteral("Screenshot_20250101_120002.png"), QByteArray("an ended run's of this PID")}}) {
      QFile back(dir.filePath(name));
      QVERIFY(back.open(QIODevice::ReadOnly));
      QCOMPARE(back.readAll(), bytes);
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLatin1String("Screenshot_20250101_120001.png")) &&
                 told.first().contains(QLatin1String(".Screenshot_20250101_120001.png.1-ghijkl.kept")),
             qPrintable(told.first()));
    QCOMPARE(thisRun.putBack(), 1);
    QVERIFY(dir.exists(QStringLiteral("Screenshot_20250101_120003.png")));
  }

  // A run that ended between moving the user's files at KDE's names out of its way and KDE's
  // writing (killed, or leaving without waiting any longer): the next start takes the file KDE
  // wrote for that request, known by the request's record, whether it came before that start or
  // while it waits; every file of the user's is back with its bytes, nothing hidden is left, and
  // what another program wrote meanwhile under a screenshot's name stays.
  void aRequestOfARunThatEndedIsFinishedByTheNextStart_data() {
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("writtenBeforeTheNextStart");
    QTest::newRow("killed, written before") << true << true;
    QTest::newRow("killed, written while the next start waits") << true << false;
    QTest::newRow("left, written before") << false << true;
    QTest::newRow("left, written while the next start waits") << false << false;
  }
  void aRequestOfARunThatEndedIsFinishedByTheNextStart() {
    QFETCH(bool, killed);
    QFETCH(bool, writtenBeforeTheNextStart);
    TestEnvironment::IsolatedHome home;
    const QDir pictures(StandardFolders::pictures());
    const QDateTime now = QDateTime::currentDateTime();
    QMap<QString, QByteArray> users;
    const auto own = [&](const QString& name) {
      QFile file(pictures.filePath(name));
      const QByteArray bytes = "\x89PNG\r\n\x1a\nthe user's " + name.toUtf8();
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
      users.insert(name, bytes);
      return true;
    };
    for (int second = 0; second < 4; ++second) QVERIFY(own(DesktopScreenshotNames::kdeName(now.addSecs(second))));
    QVERIFY(own(DesktopScreenshotNames::kdeName(now.addSecs(-120))));
    QVERIFY(own(QStringLiteral("Screenshot.png")));
    const auto hidden = [&pictures] { return pictures.entryList({QStringLiteral(".*.kept")}, QDir::Files | QDir::Hidden); };
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(testBuildPath(QUILLORA_SCREENSHOT_REQUEST), {QStringLiteral("org.freedesktop.impl.portal.desktop.kde")});
    QVERIFY(run.waitForReadyRead(20000));
    QVERIFY(run.readLine().startsWith("opened "));
    QCOMPARE(hidden().size(), 4);
    const QDir records(ScreenshotRequestRecords::folder());
    QCOMPARE(records.entryList({QStringLiteral("*.record")}, QDir::Files).size(), 1);
    // Named for a second of the request once killed (its user's file is aside), a free one else.
    const QString desktops = pictures.filePath(DesktopScreenshotNames::kdeName(now.addSecs(killed ? 1 : 6)));
    const QByteArray desktopsBytes = pngOfSize(wholeDesktop());
    const auto desktopWrites = [&] {
      QFile file(desktops);
      return file.open(QIODevice::NewOnly) && file.write(desktopsBytes) > 0;
    };
    const auto desktopsThere = [&] {
      QFile file(desktops);
      return file.open(QIODevice::ReadOnly) && file.readAll() == desktopsBytes;
    };
    if (killed) {
      QCOMPARE(::kill(pid_t(run.processId()), SIGKILL), 0);
      QVERIFY(run.waitForFinished(10000));
    } else {
      run.write("leave\n");
      QVERIFY(run.waitForFinished(10000));
      QCOMPARE(run.exitCode(), 0);
      QCOMPARE(hidden(), QStringList());  // nothing of the user's stays aside when a run leaves
    }
    // Other programs' screenshots meanwhile, under a name of a second gone by, and under one of the
    // request's seconds (a window's picture: KDE's own tool names it as KDE's backend would).
    const QStringList others{pictures.filePath(DesktopScreenshotNames::kdeName(now.addSecs(-100))),
                             pictures.filePath(DesktopScreenshotNames::kdeName(now.addSecs(8)))};
    for (const QString& path : others) {
      QFile other(path);
      QVERIFY(other.open(QIODevice::NewOnly) && other.write(pngOfSize(QSize(300, 200))) > 0);
    }
    if (writtenBeforeTheNextStart) QVERIFY(desktopWrites());

    DesktopScreenshotRequest::finishEndedRuns(true);
    if (!writtenBeforeTheNextStart) {
      QTest::qWait(300);
      QVERIFY(desktopWrites());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!desktopsThere(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), QStringList(), 5000);
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
      QFile file(pictures.filePath(it.key()));
      QVERIFY2(file.open(QIODevice::ReadOnly) && file.readAll() == it.value(), qPrintable(it.key()));
    }
    for (const QString& path : others) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QTRY_COMPARE_WITH_TIMEOUT(records.entryList({QStringLiteral("*.record")}, QDir::Files), QStringList(), 5000);
    QCOMPARE(DesktopScreenshotRequest::owedCount(), 0);
  }

  // A request given up on unanswered (a quit withdrew it) while the desktop goes on: the file its
  // late answer names goes, and the user's file at its name is back; another program's
  // screenshot, at the desktop's names and of its size, stays.
  void anOwedRequestsFileGoesWhenItsAnswerNamesIt() {
    TestEnvironment::IsolatedHome home;
    const QDir pictures(StandardFolders::pictures());
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = DesktopScreenshotNames::kdeName(now.addSecs(1));
    const QString othersName = DesktopScreenshotNames::kdeName(now.addSecs(2));
    QFile users(pictures.filePath(name));
    QVERIFY(users.open(QIODevice::WriteOnly) && users.write("the user's") > 0);
    users.close();
    const std::shared_ptr<DesktopScreenshotRequest> request =
        DesktopScreenshotRequest::open(QStringLiteral("org.freedesktop.impl.portal.desktop.kde"), 60000);
    QVERIFY(request);
    QVERIFY(!QFileInfo::exists(pictures.filePath(name)));
    request->owe(10000, QStringLiteral("withdrawn"));
    QCOMPARE(DesktopScreenshotRequest::owedCount(), 1);
    const QByteArray picture = pngOfSize(wholeDesktop());
    for (const QString& at : {name, othersName}) {
      QFile file(pictures.filePath(at));
      QVERIFY(file.open(QIODevice::NewOnly) && file.write(picture) == picture.size());
    }
    QTest::qWait(500);  // the watch looks every 50 ms
    QCOMPARE(DesktopScreenshotRequest::owedCount(), 1);
    QVERIFY(QFileInfo::exists(pictures.filePath(othersName)));
    PortalRequest::Answer answer;
    answer.outcome = PortalRequest::Answer::Outcome::success;
    answer.results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(pictures.filePath(name)).toString());
    request->answeredLate(answer);
    QCOMPARE(DesktopScreenshotRequest::owedCount(), 0);
    QFile back(pictures.filePath(name));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("the user's"));
    QFile others(pictures.filePath(othersName));
    QVERIFY(others.open(QIODevice::ReadOnly));
    QCOMPARE(others.readAll(), picture);
    QCOMPARE(pictures.entryList(QDir::Files | QDir::Hidden), (QStringList{name, othersName}));
  }

  // The application and its selection tool each keep KDE's names for their own requests: one's
  // putting them back while the other's request is open would let KDE write over the user's file.
  // A request waits for another process's to be over (bounded), and only then moves anything.
  void requestsOfTwoProcessesTakeTurns() {
    TestEnvironment::IsolatedHome home;
    const QDir pictures(StandardFolders::pictures());
    const QString name = DesktopScreenshotNames::kdeName(QDateTime::currentDateTime().addSecs(1));
    QFile users(pictures.filePath(name));
    QVERIFY(users.open(QIODevice::WriteOnly) && users.write("the user's") > 0);
    users.close();
    const QString service = QStringLiteral("org.freedesktop.impl.portal.desktop.kde");
    const auto hiddenBy = [&pictures](qint64 pid) {
      return pictures.entryList({QStringLiteral(".*.%1-*.kept").arg(pid)}, QDir::Files | QDir::Hidden).size();
    };
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto otherOpens = [&other, &service] {
      other.start(testBuildPath(QUILLORA_SCREENSHOT_REQUEST), {service});
      return other.waitForReadyRead(20000) && other.readLine().startsWith("opened ");
    };
    QVERIFY(otherOpens());
    QCOMPARE(hiddenBy(other.processId()), 1);
    std::future<std::shared_ptr<DesktopScreenshotRequest>> ours =
        std::async(std::launch::async, [&service] { return DesktopScreenshotRequest::open(service, 20000); });
    QVERIFY(ours.wait_for(std::chrono::milliseconds(800)) == std::future_status::timeout);
    QCOMPARE(hiddenBy(::getpid()), 0);
    other.write("leave\n");
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(ours.wait_for(std::chrono::seconds(5)) == std::future_status::ready);
    const std::shared_ptr<DesktopScreenshotRequest> request = ours.get();
    QVERIFY(request);
    QCOMPARE(hiddenBy(::getpid()), 1);
    request->close();
    // Kept open past the bound: the still fails as the desktop's being busy, and moves nothing.
    QVERIFY(otherOpens());
    bool busy = false;
    QVERIFY(!DesktopScreenshotRequest::open(service, 300, &busy));
    QVERIFY(busy);
    QCOMPARE(hiddenBy(::getpid()), 0);
    other.write("leave\n");
    QVERIFY(other.waitForFinished(10000));
    QFile back(pictures.filePath(name));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("the user's"));
  }

  // The start-up's look and a still's look at what an ended run left may run at once: an entry
  // the other one has just put back is not said as one whose name is taken.
  void entriesPutBackByAnotherLookAreNotSaid() {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (int second = 0; second < 400; ++second) {
      const QString name =
          QDateTime(QDate(2025, 2, 1), QTime(0, 0)).addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"));
      QFile file(dir.filePath(QStringLiteral(".%1.1-abcdef.kept").arg(name)));
      QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    }
    QStringList told;
    QMutex toldLock;
    PortalScreenshot::setTroubleTeller([&](const QString& body) {
      QMutexLocker lock(&toldLock);
      told << body;
    });
    const auto noTeller = qScopeGuard([] { PortalScreenshot::setTroubleTeller({}); });
    std::thread other([&] { KeptNames::returnLeftAside(folder.path()); });
    KeptNames::returnLeftAside(folder.path());
    other.join();
    QCOMPARE(dir.entryList({QStringLiteral(".Screenshot_*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(dir.entryList({QStringLiteral("Screenshot_*")}, QDir::Files).size(), 400);
    QCOMPARE(told, QStringList());
  }

  void findsTheDesktopsAccessDialog() {
    QFETCH(QString, desktops);
    QFETCH(QString, service);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto write = [&folder](const QString& name, const QByteArray& text) {
      QFile file(folder.filePath(name));
      return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    QVERIFY(write(QStringLiteral("gnome.portal"),
                  "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome\n"
                  "Interfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.ScreenCast;\nUseIn=gnome\n"));
    QVERIFY(write(QStringLiteral("gnome-shell.portal"),
                  "[portal]\nDBusName=org.gnome.Shell.Portal\nInterfaces=org.freedesktop.impl.portal.Access\nUseIn=gnome\n"));
    QVERIFY(write(QStringLiteral("gtk.portal"), "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gtk\n"
                                                "Interfaces=org.freedesktop.impl.portal.FileChooser;"
                                                "org.freedesktop.impl.portal.Access;\nUseIn=gnome\n"));
    QVERIFY(write(QStringLiteral("kde.portal"), "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.kde\n"
                                                "Interfaces=org.freedesktop.impl.portal.Access;\nUseIn=KDE\n"));
    QVERIFY(write(QStringLiteral("other.portal"), "[other]\nDBusName=org.example.Other\n"
                                                  "Interfaces=org.freedesktop.impl.portal.Access;\nUseIn=sway\n"));
    QCOMPARE(ScreenshotPermission::accessService({folder.path()}, desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)),
             service);
  }
};

QUILLORA_TEST_MAIN(TestPortalStills)
#include "test_portal_stills.moc"
