#include "platform/testing/test_registry.h"
#include "platform/testing/desktop_handler_log.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The stand-ins receive files as paths and everything else as the link itself.
QString openedAs(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded); }

// What `file` (and so xdg-mime) takes for an MP4 film: its leading ftyp box.
QByteArray mp4Start() {
  return QByteArray("\0\0\0\x18" "ftypisom" "\0\0\x02\0" "isomiso2", 24) + QByteArray("\0\0\0\x08" "free", 8);
}

bool writeFixture(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeExecutable(const QString& path, const QByteArray& script) {
  QFile file(path);
  return writeFixture(path, script) &&
         file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class TestSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void qtSeesTwoMonitorsSideBySide() {
    QUILLORA_REQUIRE_SESSION();
    QList<QRect> rects;
    for (QScreen* s : QGuiApplication::screens()) rects << s->geometry();
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(rects, (QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
  }

  void randrListsTheSameTwoMonitors() {
    QUILLORA_REQUIRE_SESSION();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QVERIFY(c && !xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr);
    QVERIFY(reply);
    QList<QRect> rects;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
      rects << QRect(it.data->x, it.data->y, it.data->width, it.data->height);
    std::free(reply);
    xcb_disconnect(c);
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(rects, (QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
  }

  // What the application opens (QDesktopServices, through xdg-open) reaches the session's
  // stand-in for the kind of program a desktop would start.
  void openedLinksAndFilesReachTheStandIns_data() {
    QTest::addColumn<QString>("target");  // a link, or a file name made in a temporary folder
    QTest::addColumn<QString>("role");
    QTest::newRow("web page") << "http://localhost:9/support?topic=a%20b" << "browser";
    QTest::newRow("secure web page") << "https://www.localhost/contact" << "browser";
    QTest::newRow("mail") << "mailto:help@localhost?subject=Hello" << "mailer";
    QTest::newRow("folder") << "folder/" << "file-manager";
    QTest::newRow("image") << "shot.png" << "image-viewer";
    QTest::newRow("film") << "clip.mp4" << "media-player";
    QTest::newRow("text") << "notes.txt" << "opener";
  }

  void openedLinksAndFilesReachTheStandIns() {
    QUILLORA_REQUIRE_SESSION();
    QFETCH(QString, target);
    QFETCH(QString, role);
    QTemporaryDir dir;
    QUrl url(target);
    if (url.scheme().isEmpty()) {
      const QString path = dir.filePath(target);
      if (target.endsWith(QLatin1Char('/'))) QVERIFY(QDir().mkpath(path));
      else if (target.endsWith(QLatin1String(".png"))) QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(path));
      else if (target.endsWith(QLatin1String(".mp4"))) QVERIFY(writeFixture(path, mp4Start()));
      else QVERIFY(writeFixture(path, "A note.\n"));
      url = QUrl::fromLocalFile(QDir::cleanPath(path));
    }

    DesktopHandlerLog desktop;
    QVERIFY(QDesktopServices::openUrl(url));
    QTRY_VERIFY_WITH_TIMEOUT(!desktop.calls().isEmpty(), 10000);
    const QList<DesktopHandlerCall> calls = desktop.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().role, role);
    QCOMPARE(calls.first().arguments, QStringList{openedAs(url)});
  }

  // A machine whose own default browser claims links, mail, folders and images (as a
  // browser's package does when it is made the default) still never sees a test's opens:
  // the session's own choices come first.
  void aMachineDefaultBrowserIsNeverStarted() {
    QUILLORA_REQUIRE_SESSION();
    QTemporaryDir machine;
    const QString started = machine.filePath(QStringLiteral("browser-started"));
    const QString browser = machine.filePath(QStringLiteral("browser"));
    QVERIFY(writeExecutable(browser, QStringLiteral("#!/bin/sh\necho \"$@\" >>'%1'\n").arg(started).toUtf8()));
    QVERIFY(QDir().mkpath(machine.filePath(QStringLiteral("share/applications"))));
    QVERIFY(QDir().mkpath(machine.filePath(QStringLiteral("xdg"))));
    const QByteArray types = "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
                             "inode/directory;image/png;text/plain;";
    QVERIFY(writeFixture(machine.filePath(QStringLiteral("share/applications/machine-browser.desktop")),
                         "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + browser.toUtf8() +
                             " %u\nMimeType=" + types + "\n"));
    QByteArray defaults = "[Default Applications]\n";
    for (const QByteArray& type : types.split(';'))
      if (!type.isEmpty()) defaults += type + "=machine-browser.desktop\n";
    QVERIFY(writeFixture(machine.filePath(QStringLiteral("xdg/mimeapps.list")), defaults));
    QVERIFY(writeFixture(machine.filePath(QStringLiteral("share/applications/mimeapps.list")), defaults));
    QVERIFY(writeFixture(machine.filePath(QStringLiteral("share/applications/mimeinfo.cache")),
                         "[MIME Cache]\n" + QByteArray(defaults).replace("[Default Applications]\n", "")));
    const QString image = machine.filePath(QStringLiteral("shot.png"));
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(image));

    // A session started on that machine opens each the way a desktop would, then reports what
    // its stand-ins were given.
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               machine.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/local/share:/usr/share"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), machine.filePath(QStringLiteral("xdg")) + QStringLiteral(":/etc/xdg"));
    session.setProcessEnvironment(env);
    const QStringList targets{QStringLiteral("http://localhost:9/a"), QStringLiteral("https://www.localhost/b"),
                              QStringLiteral("mailto:help@localhost"), machine.path(), image};
    session.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT),
                  QStringList{QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("for t; do xdg-open \"$t\" || exit; done && \"$BROWSER\" \"$1\" && "
                                             "cat \"$QUILLORA_TEST_SESSION_DIR/desktop-handlers.log\""),
                              QStringLiteral("sh")} +
                      targets);
    QVERIFY(session.waitForFinished(90000));
    QVERIFY2(session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0,
             session.readAllStandardError().constData());
    QVERIFY2(!QFile::exists(started), "the machine's own browser was started");
    const QStringList expected{QStringLiteral("browser\thttp://localhost:9/a"),
                               QStringLiteral("browser\thttps://www.localhost/b"),
                               QStringLiteral("mailer\tmailto:help@localhost"),
                               QStringLiteral("file-manager\t") + machine.path(),
                               QStringLiteral("image-viewer\t") + image,
                               QStringLiteral("browser\thttp://localhost:9/a")};
    QCOMPARE(QString::fromUtf8(session.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             expected);
  }

  // On a busy machine PulseAudio's socket is there before the server answers: the first
  // questions are refused, and the session asks again instead of reporting it missing.
  void aPulseAudioThatRefusesItsFirstConnectionsIsWaitedFor() {
    QUILLORA_REQUIRE_SESSION();
    QTemporaryDir machine;
    const QString count = machine.filePath(QStringLiteral("asked"));
    QVERIFY(writeExecutable(machine.filePath(QStringLiteral("pactl")),
                            QStringLiteral("#!/bin/sh\n"
                                           "echo asked >>'%1'\n"
                                           "if [ \"$(wc -l <'%1')\" -le 6 ]; then\n"
                                           "  echo 'Connection failure: Connection refused' >&2; exit 1\n"
                                           "fi\n"
                                           "exec /usr/bin/pactl \"$@\"\n")
                                .arg(count)
                                .toUtf8()));
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), machine.path() + QStringLiteral(":") + env.value(QStringLiteral("PATH")));
    session.setProcessEnvironment(env);
    session.start(testBuildPath(QUILLORA_TEST_SESSION_SCRIPT),
                  {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("/usr/bin/pactl"), QStringLiteral("get-default-sink")});
    QVERIFY(session.waitForFinished(90000));
    QVERIFY2(session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0,
             session.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(session.readAllStandardOutput()).trimmed(), QStringLiteral("quillora_null"));
    QFile asked(count);
    QVERIFY(asked.open(QIODevice::ReadOnly));
    QVERIFY(asked.readAll().count('\n') >= 7);
  }
};

QUILLORA_TEST_MAIN(TestSessionTest)
#include "test_session_session.moc"
