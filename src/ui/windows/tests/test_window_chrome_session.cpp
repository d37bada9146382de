// Immersive windows, pinning and outside-click dismissal against the real X server and window
// manager: xdotool as the user, xprop as the window manager's record.
#include "platform/testing/test_registry.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/test_windows.h"
#include "settings/store/app_settings.h"
#include "fixtures/window_chrome_demo.h"
#include "fixtures/x_session_tools.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_outside_click_dismiss_monitor.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

bool showAndSettle(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(300);
  return true;
}

QList<quint32> stackingOrder() {
  QList<quint32> ids;
  const QString line = XSessionTools::rootProperty(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
  const QString list = line.section(QLatin1Char('#'), 1);
  for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) ids << part.trimmed().toUInt(nullptr, 16);
  return ids;
}

struct ImmersiveTestWindow {
  explicit ImmersiveTestWindow(AppSettings& settings, const QRect& geometry) {
    window.setGeometry(geometry);
    applyImmersiveWindowStyle(&window);
    edit = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    chrome = new QuilloraImmersiveWindowChrome({}, edit, nullptr, nullptr, settings, &window);
    layout->addWidget(chrome);
  }
  QPoint emptyBarPoint() const { return chrome->titleBar()->mapToGlobal(QPoint(200, 19)); }
  QWidget window;
  QLineEdit* edit = nullptr;
  QuilloraImmersiveWindowChrome* chrome = nullptr;
};

struct SessionSettings {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
};

}  // namespace

class WindowChromeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void pinnedWindowsStayAboveAndUnpinningKeepsTheOrder() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pinned tool"));
    window.setGeometry(300, 300, 300, 200);
    QVERIFY(showAndSettle(window));
    const auto id = quint32(window.winId());
    QuilloraToolkitWindowPinSession session;
    session.window = &window;

    session.setPinned(true);
    QTRY_VERIFY_WITH_TIMEOUT(XSessionTools::xprop(id, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"), 5000);
    QCOMPARE(quint32(window.winId()), id);
    QVERIFY(window.isVisible());
    // On every workspace (openbox keeps the all-desktops index; it has no viewports, so it does
    // not record the sticky state).
    QTRY_VERIFY(XSessionTools::xprop(id, "_NET_WM_DESKTOP").contains("4294967295"));

    TestWindows helper;
    QVERIFY(helper.start({QStringLiteral("Helper:quillora-helper:400x400:00ff00")}));
    const quint32 helperId = helper.windows.value(0).id;
    XSessionTools::xdotool({"windowactivate", "--sync", QString::number(helperId)});
    QTest::qWait(300);
    QList<quint32> order = stackingOrder();
    QVERIFY(order.contains(helperId) && order.contains(id));
    QVERIFY2(order.indexOf(id) > order.indexOf(helperId), "the pinned window is below a window activated later");

    // Unpinning does not bring the window forward. (openbox files a window leaving the "above"
    // layer beneath the focused window, so with the helper focused it drops below it.)
    session.setPinned(false);
    QTRY_VERIFY_WITH_TIMEOUT(!XSessionTools::xprop(id, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"), 5000);
    QTest::qWait(200);
    order = stackingOrder();
    QVERIFY(order.indexOf(id) < order.indexOf(helperId));
    QCOMPARE(quint32(window.winId()), id);
    QVERIFY(window.isVisible());
  }

  void immersiveWindowsAreOnEveryWorkspaceAndTheirBarDrags() {
    SessionSettings s;
    QuilloraBorderlessWindowMovementController mover([] { return false; }, CaptureExclusionRegistry::shared());
    ImmersiveTestWindow registered(s.settings, QRect(200, 200, 500, 300));
    mover.registerWindow(&registered.window, false);
    QVERIFY(showAndSettle(registered.window));
    const auto id = quint32(registered.window.winId());
    QVERIFY(XSessionTools::xprop(id, "_NET_WM_DESKTOP").contains("4294967295"));
    const QPoint start = registered.window.pos();
    XSessionTools::drag(registered.emptyBarPoint(), {QPoint(20, 0), QPoint(20, 10)});
    QTRY_COMPARE(registered.window.pos(), start + QPoint(40, 10));

    // A window the mover does not know: the window manager moves it.
    ImmersiveTestWindow unregistered(s.settings, QRect(900, 200, 500, 300));
    QVERIFY(showAndSettle(unregistered.window));
    const auto otherId = quint32(unregistered.window.winId());
    const QPoint other = XSessionTools::serverPosition(otherId);
    XSessionTools::liveDrag(unregistered.emptyBarPoint(), {QPoint(10, 0), QPoint(20, 0), QPoint(30, 20)});
    QTRY_VERIFY_WITH_TIMEOUT(XSessionTools::serverPosition(otherId) != other, 5000);
  }

  void aQuickClickOnTheBarLeavesTheWindowWhereItIs() {
    // The window manager is asked to move the window only once the pointer travels: a click on
    // the bar and then one elsewhere (a tab) must not have the window jump to the pointer.
    SessionSettings s;
    ImmersiveTestWindow window(s.settings, QRect(300, 250, 500, 300));
    QVERIFY(showAndSettle(window.window));
    const auto id = quint32(window.window.winId());
    const QPoint before = XSessionTools::serverPosition(id);
    XSessionTools::liveDrag(window.emptyBarPoint(), {});
    XSessionTools::liveDrag(window.edit->mapToGlobal(window.edit->rect().center()), {QPoint(60, 40)});
    QTest::qWait(300);
    QCOMPARE(XSessionTools::serverPosition(id), before);
    // Three pixels is still a click.
    XSessionTools::liveDrag(window.emptyBarPoint(), {QPoint(2, 0), QPoint(1, 0)});
    QTest::qWait(300);
    QCOMPARE(XSessionTools::serverPosition(id), before);
  }

  void draggingTheCornerOfAFramelessWindowGrowsIt() {
    SessionSettings s;
    ImmersiveTestWindow window(s.settings, QRect(300, 250, 500, 300));
    QVERIFY(showAndSettle(window.window));
    const QSize before = window.window.size();
    const QPoint corner = window.window.mapToGlobal(QPoint(window.window.width() - 2, window.window.height() - 2));
    XSessionTools::liveDrag(corner, {QPoint(20, 10), QPoint(40, 30)});
    QTRY_VERIFY_WITH_TIMEOUT(window.window.width() >= before.width() + 50 && window.window.height() >= before.height() + 30,
                             5000);
    // A window of one fixed size keeps it.
    window.window.setFixedSize(window.window.size());
    const QSize fixed = window.window.size();
    const QPoint fixedCorner = window.window.mapToGlobal(QPoint(fixed.width() - 2, fixed.height() - 2));
    XSessionTools::liveDrag(fixedCorner, {QPoint(20, 10), QPoint(40, 30)});
    QTest::qWait(300);
    QCOMPARE(window.window.size(), fixed);
  }

  void ctrlWFromTheKeyboardClosesTheWindow() {
    SessionSettings s;
    ImmersiveTestWindow w(s.settings, QRect(300, 300, 500, 300));
    QVERIFY(showAndSettle(w.window));
    const QString id = QString::number(quint32(w.window.winId()));
    XSessionTools::xdotool({"windowactivate", "--sync", id});
    QTRY_VERIFY(w.window.isActiveWindow());
    w.edit->setFocus();
    XSessionTools::xdotool({"key", "--window", id, "--clearmodifiers", "w"});
    QTRY_COMPARE(w.edit->text(), QStringLiteral("w"));
    XSessionTools::xdotool({"key", "ctrl+alt+w"});
    QTRY_VERIFY(!w.window.isVisible());
  }

  void clicksElsewhereDismissAfterDelivery() {
    WindowChromeDemo panel(QRect(200, 200, 480, 300));
    WindowChromeDemo other(QRect(900, 200, 480, 300));
    QVERIFY(showAndSettle(panel));
    QVERIFY(showAndSettle(other));
    bool pinned = false;
    QList<QPoint> dismissedAt;
    int otherClicksAtDismissal = -1;
    QuilloraOutsideClickDismissMonitor monitor;
    monitor.start(&panel, [&] { return !pinned; }, [&](const QPoint& at) {
      dismissedAt << at;
      otherClicksAtDismissal = other.backgroundClicks;
    });

    auto click = [](QPoint at) {
      XSessionTools::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
      QTest::qWait(300);
    };
    click(panel.backgroundPoint());
    QVERIFY(dismissedAt.isEmpty());

    pinned = true;
    click(other.backgroundPoint());
    QVERIFY(dismissedAt.isEmpty());

    pinned = false;
    click(other.backgroundPoint());
    QCOMPARE(dismissedAt, QList<QPoint>{other.backgroundPoint()});
    QCOMPARE(otherClicksAtDismissal, 2);  // the click reached the other window first

    monitor.stop();
    monitor.stop();
    click(other.backgroundPoint());
    QCOMPARE(dismissedAt.size(), 1);
  }
};

QUILLORA_TEST_MAIN(WindowChromeSessionTest)
#include "test_window_chrome_session.moc"
