// Our own windows on GNOME's own desktop, as its window manager sees them: they run through
// XWayland, where gnome-shell reads the names it shows in the overview and the window switcher from
// the window's X properties.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "app/tests/wayland_recording_support.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The X id of the shown window of `pid` that has `size`, or empty when none shows in time.
QString shownWindowOfSize(qint64 pid, const QSize& size, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    const QStringList ids = SessionTools::output(QStringLiteral("/usr/bin/xdotool"),
                                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--pid"), QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
      const QString info = SessionTools::output(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-id"), id.trimmed()});
      if (info.contains(QStringLiteral("Width: %1\n").arg(size.width())) &&
          info.contains(QStringLiteral("Height: %1\n").arg(size.height())))
        return id.trimmed();
    }
    QThread::msleep(200);
  }
  return {};
}

// A text property as xprop prints it ("= \"…\""), unquoted; "(none)" when the window has none.
QString textProperty(const QString& window, const QString& name) {
  const QString printed = SessionTools::output(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-id"), window, name});
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(printed);
  return match.hasMatch() ? match.captured(1) : QStringLiteral("(none)");
}

}  // namespace

class WaylandWindowsGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_GNOME_SESSION(); }

  // Opened through the bus as a desktop's launcher opens it: the window carries its name in both
  // the properties a window manager may read, so no switcher shows it blank.
  void theSettingsWindowIsNamed() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(WaylandRecordingSupport::seed(QStringLiteral("sc"), QStringLiteral("main")));
    QuilloraAppProcess app;
    QVERIFY2(WaylandRecordingSupport::ready(app), qPrintable(app.log()));
    QVERIFY(callAppAction(QStringLiteral("RunHotkeyAction"), {QStringLiteral("show_settings")}));
    const QString window = shownWindowOfSize(app.processId(), QSize(899, 751), 15000);
    QVERIFY2(!window.isEmpty(), qPrintable(app.log().right(3000)));
    QCOMPARE(textProperty(window, QStringLiteral("_NET_WM_NAME")), QStringLiteral("Quillora Settings"));
    QCOMPARE(textProperty(window, QStringLiteral("WM_NAME")), QStringLiteral("Quillora Settings"));
    app.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandWindowsGnomeSessionTest)
#include "test_wayland_windows_gnome_session.moc"
