// Our own windows on GNOME's own desktop, as its window manager sees them: they run through
// XWayland, where gnome-shell reads the names it shows in the overview and the window switcher from
// the window's X properties.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "app/tests/wayland_recording_support.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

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

// Where the X window is on the desktop, as xwininfo gives it; empty when it cannot say.
QRect windowFrame(const QString& window) {
  const QString info = SessionTools::output(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-id"), window});
  const auto value = [&info](const char* name) {
    const QRegularExpressionMatch match = QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  };
  const QRect frame(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
  return frame.width() > 0 && frame.height() > 0 ? frame : QRect();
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
  // the properties a window manager may read, so no switcher shows it blank, and its own drawn
  // title bar (the window manager draws none around it) shows the name too, as the desktop
  // composites it: the bar's start, where nothing else is drawn, holds text at 4.5:1.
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

    const QRect frame = windowFrame(window);
    QVERIFY(!frame.isEmpty());
    QTest::qWait(500);  // composited by the desktop
    const QImage desktop = WaylandSession::mutterFrame().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!desktop.isNull());
    const QImage bar = desktop.copy(QRect(frame.topLeft(), QSize(frame.width(), 38)));
    if (const QString dir = qEnvironmentVariable("QUILLORA_TEST_GRAB_DIR"); !dir.isEmpty())
      bar.save(dir + QStringLiteral("/settings-title-bar-gnome.png"));
    const QRect start(0, 4, bar.width() / 2, bar.height() - 8);
    const QColor ground = PixelContrast::dominantColour(bar, start);
    const double ratio = PixelContrast::strongestContrast(bar, start, ground);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1 on %2").arg(ratio, 0, 'f', 2).arg(ground.name())));
    app.stop();
  }
};

QUILLORA_TEST_MAIN(WaylandWindowsGnomeSessionTest)
#include "test_wayland_windows_gnome_session.moc"
