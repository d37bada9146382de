// The owner of a window that names no process: xmessage sets no _NET_WM_PID, and the window
// list, the shareable content and the window owner still name its process.
#include "platform/testing/test_registry.h"
#include "platform/capture/shareable_content.h"
#include "platform/capture/x11_client_pid.h"
#include "platform/capture/x11_window_list.h"

#include <QProcess>
#include <QtTest>

namespace {

// xmessage's window, found by its instance name; 0 until it is mapped.
quint32 xmessageWindow(const QString& instance) {
  QProcess search;
  search.start(QStringLiteral("/usr/bin/xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"), instance});
  search.waitForFinished(5000);
  return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUInt();
}

bool namesItsProcess(quint32 window) {
  QProcess xprop;
  xprop.start(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_PID")});
  xprop.waitForFinished(5000);
  return !QString::fromLatin1(xprop.readAllStandardOutput()).contains(QStringLiteral("not found"));
}

}  // namespace

class X11ClientPidSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aWindowWithoutAProcessIdIsOwnedByItsClient() {
    QProcess xmessage;
    xmessage.start(QStringLiteral("/usr/bin/xmessage"),
                   {QStringLiteral("-name"), QStringLiteral("quilloraclientpid"), QStringLiteral("Whose window?")});
    QVERIFY(xmessage.waitForStarted(5000));
    quint32 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = xmessageWindow(QStringLiteral("quilloraclientpid"))) != 0, 10000);
    QVERIFY2(!namesItsProcess(window), "xmessage names its process: this test proves nothing here");
    const qint32 pid = qint32(xmessage.processId());

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(c));
    QCOMPARE(X11ClientPid::ofWindow(c, window), pid);
    QCOMPARE(X11ClientPid::ofWindows(c, {window, 0x7ffffff0u}), (std::vector<qint32>{pid, 0}));  // one gone: unknown
    xcb_disconnect(c);

    const WindowServerSnapshot snapshot = X11WindowList::read();
    const WindowServerWindow* listed = snapshot.window(window);
    QVERIFY(listed);
    QCOMPARE(listed->pid, pid);
    QVERIFY(snapshot.application(pid));
    QCOMPARE(windowOwnerOf(window).processID, pid);
    const std::optional<ShareableContent> content = ShareableContent::fetchBlocking(5000);
    QVERIFY(content);
    const ShareableWindow* shareable = content->window(window);
    QVERIFY(shareable && shareable->owningApplication);
    QCOMPARE(shareable->owningApplication->processID, pid);

    xmessage.kill();
    xmessage.waitForFinished(3000);
  }
};

QUILLORA_TEST_MAIN(X11ClientPidSessionTest)
#include "test_x11_client_pid_session.moc"
