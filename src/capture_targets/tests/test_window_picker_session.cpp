// The window picker on the test session's desktop: the real panel over the real catalogue, cards
// clicked and keys typed with xdotool, notices read back from the notification stand-in, and
// the multi-window screenshot written by the screenshot service.
#include "platform/testing/test_registry.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "capture/screenshot/tests/fixtures/screenshot_fixture.h"
#include "capture_targets/capture_targets_startup.h"
#include "capture_targets/views/window_manager_picker_panel.h"
#include "capture_targets/views/window_picker_card.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "platform/capture/x11_window_list.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/desktop/workspace_notices.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/test_windows.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

namespace {

bool pickerXdotool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments) == 0;
}

bool clickAt(const QPoint& global) {
  return pickerXdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
}

QList<DBusMockCall> pickerNotifyCalls() {
  return dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                       QStringLiteral("Notify"));
}

struct PickerSession {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  WindowManagerPickerPanelController* panel = new WindowManagerPickerPanelController(defaults.get());
  std::unique_ptr<WindowManagerOverlayController> controller;

  PickerSession() {
    WindowManagerOverlayController::Environment e = WindowManagerOverlayController::Environment::standard();
    e.model.defaults = defaults.get();
    controller = std::make_unique<WindowManagerOverlayController>(std::unique_ptr<WindowPickerPresenter>(panel), e);
  }
  WindowPickerCard* waitForCard(quint32 id) {
    WindowPickerCard* found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
      found = panel->view() ? panel->view()->card(id) : nullptr;
      return found && found->isVisible();
    }, 10000);
    return shown ? found : nullptr;
  }
};

// An xmessage window: an X client that never sets _NET_WM_PID. `instance` names it (WM_CLASS).
struct XMessage {
  QProcess process;
  quint32 id = 0;
  QSize size;

  bool start(const QString& instance, const QString& text, const QPoint& at, const QStringList& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : environment) env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/usr/bin/xmessage"),
                  {QStringLiteral("-name"), instance, QStringLiteral("-geometry"),
                   QStringLiteral("+%1+%2").arg(at.x()).arg(at.y()), text});
    if (!process.waitForStarted(5000)) return false;
    return QTest::qWaitFor([&] {
      QProcess search;
      search.start(QStringLiteral("/usr/bin/xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"), instance});
      search.waitForFinished(5000);
      id = QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toUInt();
      if (id == 0) return false;
      QProcess geometry;
      geometry.start(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(id)});
      geometry.waitForFinished(5000);
      const QString text = QString::fromLatin1(geometry.readAllStandardOutput());
      const qsizetype at = text.indexOf(QStringLiteral("Geometry: "));
      if (at < 0) return false;
      const QStringList wh = text.mid(at + 10).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('x'));
      size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
      return size.isValid() && !size.isEmpty();
    }, 10000);
  }
  ~XMessage() {
    process.kill();
    process.waitForFinished(3000);
  }
};

QString listTitleOf(const WindowManagerOverlayModel& model, quint32 id) {
  for (const CapturableWindowItem& item : model.windows())
    if (item.id == id) return item.listTitle;
  return {};
}

}  // namespace

class WindowPickerSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    CaptureTargetsStartup::installGameClientRules();
    WorkspaceNotices::start();
  }

  void aMultiWindowScreenshotCapturesTheClickedCardsInOrder() {
    TestWindows helpers;
    QVERIFY(helpers.start({QStringLiteral("Picker Red:pickred:300x200:ff0000"),
                           QStringLiteral("Picker Green:pickgreen:300x200:00ff00"),
                           QStringLiteral("Picker Blue:pickblue:300x200:0000ff")}));
    X11WindowList::invalidateRecent();
    ScreenshotFixture shots;
    ScreenshotEnvironment env = shots.service->environment();
    env.captureWindowImage = [](quint32 id, bool shadow) { return ScreenshotImageHelpers::captureWindowImage(id, shadow); };
    PickerSession session;
    env.windowPicker = {[&](bool shadow, int maxCount, bool multiple, ScreenshotEnvironment::WindowPickCompletion done) {
                          session.controller->presentWindowScreenshotPicker(shadow, maxCount, multiple, std::move(done));
                        },
                        [&] { return session.controller->isSelectionActive(); },
                        [&] { session.controller->dismissPicker(); }};
    shots.service = std::make_unique<ScreenshotManager>(env);

    pickerXdotool({QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("200")});
    QTest::qWait(200);
    shots.service->takeMultiWindowScreenshot(false);
    QVERIFY(session.controller->isSelectionActive());
    WindowManagerPickerPanel* panel = session.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->size(), QSize(920, 560));
    if (!QTest::qWaitForWindowActive(panel, 2000)) {
      panel->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(panel));
    }
    QScreen* pointerScreen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(pointerScreen);
    QRect centred(QPoint(0, 0), QSize(920, 560));
    centred.moveCenter(pointerScreen->availableGeometry().center());
    QCOMPARE(panel->geometry(), centred);
    // Other tests of the session may have notified too: look for the picker's own notice.
    QStringList bodies;
    const bool announced = QTest::qWaitFor([&] {
      bodies.clear();
      for (const DBusMockCall& call : pickerNotifyCalls())
        if (call.arguments.value(3).toString() == QStringLiteral("Window Manager")) bodies << call.arguments.value(4).toString();
      return !bodies.isEmpty();
    }, 5000);
    QVERIFY(announced);
    QVERIFY(bodies.contains(QStringLiteral("Multi-Window Screenshot — choose windows from the cards, then Capture")));

    // Click order: blue, red, green.
    const QList<int> order{2, 0, 1};
    for (int index : order) {
      const quint32 id = helpers.windows.at(index).id;
      bool selected = false;
      QString where;
      // The window manager may still be settling the panel's focus: a click that went astray is
      // given one more try.
      for (int attempt = 0; attempt < 2 && !selected; ++attempt) {
        WindowPickerCard* card = session.waitForCard(id);
        QVERIFY(card);
        if (auto* scroll = qobject_cast<QScrollArea*>(card->parentWidget()->parentWidget()->parentWidget()))
          scroll->ensureWidgetVisible(card, 0, 20);
        QTest::qWait(150);
        card = session.waitForCard(id);
        QVERIFY(card);
        const QPoint at = card->mapToGlobal(card->rect().center());
        where = QStringLiteral("card at %1,%2, panel at %3,%4").arg(at.x()).arg(at.y()).arg(panel->x()).arg(panel->y());
        QVERIFY(clickAt(at));
        selected = QTest::qWaitFor([&] { return session.controller->model()->isSelected(id); }, 1500);
      }
      QVERIFY2(selected, qPrintable(where));
    }
    QCOMPARE(session.controller->model()->selectedWindowIDs(),
             (QList<quint32>{helpers.windows.at(2).id, helpers.windows.at(0).id, helpers.windows.at(1).id}));
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QVERIFY(pickerXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!session.controller->isSelectionActive(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(shots.notifications.size(), 1, 15000);  // one report once all are written
    QCOMPARE(shots.files().size(), 3);
    const QStringList files = shots.files();
    const QList<QColor> expected{QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0)};
    for (int i = 0; i < 3; ++i) {
      QVERIFY2(files.at(i).startsWith(QStringLiteral("Window Screenshot %1 of 3 ").arg(i + 1)), qPrintable(files.at(i)));
      const QImage still(shots.folder + QLatin1Char('/') + files.at(i));
      QCOMPARE(still.pixelColor(still.width() / 2, still.height() / 2), expected.at(i));
    }
  }

  // xmessage names no process: it is offered all the same (its owner found through the X
  // server), captured at its own size, and one started by Steam is labelled a game. Recording a
  // plain window registers no game.
  void windowsWithoutAProcessIdAreOfferedAndSteamGamesLabelled() {
    XMessage plain;
    QVERIFY(plain.start(QStringLiteral("quilloraplain"), QStringLiteral("A plain message to capture"), QPoint(250, 250)));
    XMessage game;
    QVERIFY(game.start(QStringLiteral("quilloragame"), QStringLiteral("Started by Steam"), QPoint(900, 250),
                       {QStringLiteral("SteamAppId=570")}));
    X11WindowList::invalidateRecent();

    ScreenshotFixture shots;
    ScreenshotEnvironment env = shots.service->environment();
    env.captureWindowImage = [](quint32 id, bool shadow) { return ScreenshotImageHelpers::captureWindowImage(id, shadow); };
    PickerSession session;
    env.windowPicker = {[&](bool shadow, int maxCount, bool multiple, ScreenshotEnvironment::WindowPickCompletion done) {
                          session.controller->presentWindowScreenshotPicker(shadow, maxCount, multiple, std::move(done));
                        },
                        [&] { return session.controller->isSelectionActive(); },
                        [&] { session.controller->dismissPicker(); }};
    shots.service = std::make_unique<ScreenshotManager>(env);
    shots.service->takeWindowScreenshot(false);
    QVERIFY(session.waitForCard(plain.id));
    QVERIFY(session.waitForCard(game.id));
    const WindowManagerOverlayModel& model = *session.controller->model();
    QVERIFY2(listTitleOf(model, game.id).endsWith(QStringLiteral(" (Game)")), qPrintable(listTitleOf(model, game.id)));
    QVERIFY2(!listTitleOf(model, plain.id).contains(QStringLiteral("(Game)")), qPrintable(listTitleOf(model, plain.id)));

    session.controller->model()->toggleSelection(plain.id);
    WindowManagerPickerPanel* panel = session.panel->panel();
    if (!QTest::qWaitForWindowActive(panel, 2000)) {
      panel->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(panel));
    }
    QVERIFY(pickerXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(shots.notifications.size(), 1, 15000);
    QCOMPARE(shots.files().size(), 1);
    const QImage still(shots.folder + QLatin1Char('/') + shots.files().first());
    QCOMPARE(still.size(), plain.size);

    const std::optional<QByteArray> gamesBefore = UserDefaults::standard().dataValue(QStringLiteral("UserRecognizedGameClients"));
    std::optional<quint32> recorded;
    session.controller->presentWindowRecordingPicker(WindowSelectionEligibility::Context::mobilityCoreRecording, true,
                                                     [&](std::optional<quint32> id) { recorded = id; });
    QVERIFY(session.waitForCard(plain.id));
    session.controller->model()->toggleSelection(plain.id);
    session.controller->confirmSelection();
    QCOMPARE(recorded, std::optional<quint32>(plain.id));
    QCOMPARE(UserDefaults::standard().dataValue(QStringLiteral("UserRecognizedGameClients")), gamesBefore);
  }

  void escapeKeepsTheFrameAndAFarFrameIsIgnored() {
    PickerSession session;
    int calls = 0;
    std::optional<QList<quint32>> received = QList<quint32>{};
    session.controller->presentWindowScreenshotPicker(false, 10, true, [&](auto ids) {
      ++calls;
      received = ids;
    });
    WindowManagerPickerPanel* panel = session.panel->panel();
    QVERIFY(QTest::qWaitForWindowActive(panel));
    panel->move(panel->pos() + QPoint(60, 40));
    QTest::qWait(200);
    const QPoint moved = panel->pos();
    QVERIFY(pickerXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_COMPARE(calls, 1);
    QVERIFY(!received);
    const QString saved = session.defaults->stringOr(WindowManagerPickerPanelController::kFrameKey, {});
    QCOMPARE(saved, WindowFrameString::encode(QRectF(QPointF(moved), QSizeF(920, 560))));

    session.controller->presentWindowScreenshotPicker(false, 0, false, [](auto) {});
    QVERIFY(QTest::qWaitForWindowExposed(session.panel->panel()));
    QCOMPARE(session.panel->panel()->pos(), moved);
    session.controller->dismissPicker();

    session.defaults->set(WindowManagerPickerPanelController::kFrameKey, QStringLiteral("{{9000, 100}, {920, 560}}"));
    session.controller->presentWindowScreenshotPicker(false, 0, false, [](auto) {});
    QVERIFY(QTest::qWaitForWindowExposed(session.panel->panel()));
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    QVERIFY(screen->availableGeometry().contains(session.panel->panel()->geometry().center()));
    session.controller->dismissPicker();
  }

  // Without a compositing manager (the session's window manager runs none) a see-through corner
  // shows black: the panel is cut to its rounded card instead, and the window beneath shows
  // there, while its own background fills the card.
  void withoutACompositorThePanelsCornersShowWhatIsBeneath() {
    PickerSession session;
    session.controller->presentWindowScreenshotPicker(false, 0, false, [](auto) {});
    WindowManagerPickerPanel* panel = session.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect frame = panel->frameGeometry();
    const QColor green(40, 190, 60);
    SolidColourWindow beneath(green);
    beneath.setGeometry(QRect(frame.topLeft() - QPoint(20, 20), QSize(80, 80)));
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    panel->raise();
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    QVERIFY(screen);
    const QImage shown = screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(), 40, 40)
                             .toImage();
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    };
    QVERIFY2(near(shown.pixelColor(0, 0), green), qPrintable(shown.pixelColor(0, 0).name()));
    QVERIFY2(!near(shown.pixelColor(30, 30), green) && shown.pixelColor(30, 30) != QColor(Qt::black),
             qPrintable(shown.pixelColor(30, 30).name()));
    session.controller->dismissPicker();
  }

  void returnInAnotherOfOurWindowsStaysThere() {
    TestWindows helpers;
    QVERIFY(helpers.start({QStringLiteral("Picker Other:pickother:300x200:808080")}));
    X11WindowList::invalidateRecent();
    PickerSession session;
    int calls = 0;
    session.controller->presentWindowScreenshotPicker(false, 0, false, [&](auto) { ++calls; });
    QVERIFY(session.waitForCard(helpers.windows.first().id));
    session.controller->model()->toggleSelection(helpers.windows.first().id);

    QLineEdit diagnostics;
    diagnostics.setWindowTitle(QStringLiteral("Diagnostics"));
    diagnostics.setGeometry(100, 700, 300, 40);
    int returns = 0;
    connect(&diagnostics, &QLineEdit::returnPressed, this, [&] { ++returns; });
    diagnostics.show();
    diagnostics.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&diagnostics));
    QVERIFY(pickerXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE(returns, 1);
    QCOMPARE(calls, 0);
    QVERIFY(session.controller->isSelectionActive());
    session.controller->dismissPicker();
    QCOMPARE(calls, 1);
  }
};

QUILLORA_TEST_MAIN(WindowPickerSessionTest)
#include "test_window_picker_session.moc"
