// Our tool windows as one of our doors (a hot key, the tray, the session bus) brings them forward,
// judged by what the X server and its window manager say, not by what the toolkit believes: a
// window the door restored stays as the user leaves it the moment after, a window closed and
// opened again is the active one, and the activation tells the window manager when the user asked.
#include "platform/testing/test_registry.h"

#include "app/startup_hooks.h"
#include "app/startup_wiring.h"
#include "app/tests/tool_window_doors.h"
#include "app/tests/window_manager_state.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "archiver/interface/views/archiver_options_window.h"

#include <QApplication>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// What a door does to open or bring forward each window (the door's own work, as it runs on the
// interface thread), and the window it brought.
QWidget* openWithItsDoor(const QString& window) {
  if (window == QLatin1String("Quick Actions")) return QuickActionsLauncherWindow::show(HotkeyManager::shared());
  if (window == QLatin1String("Media Studio")) {
    openMediaStudioWindow(MediaStudioMode::batch);
    return mediaStudioWindow();
  }
  if (window == QLatin1String("archive options")) {
    ArchiverOptionsWindowController* controller =
        ArchiverOptionsWindowController::present(ArchiverOptionsPanelID::completion, MediaStudioSession::shared().archiverStore());
    return controller ? controller->window() : nullptr;
  }
  return ToolWindowDoors::bringForward(window);
}

void addWindowRows() {
  QTest::addColumn<QString>("window");
  for (const char* name : {"Quick Actions", "Quillora Tools", "Text to Speech", "guide", "Media Studio", "archive options"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

// The _NET_ACTIVE_WINDOW requests sent to the window manager, as any client may read them.
class ActivationRequests {
 public:
  struct Request {
    quint32 window = 0;
    quint32 source = 0;
    quint32 time = 0;
  };
  ActivationRequests() : m_c(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_c)) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    const char* name = "_NET_ACTIVE_WINDOW";
    if (auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr)) {
      m_active = reply->atom;
      std::free(reply);
    }
    xcb_flush(m_c);
  }
  ~ActivationRequests() { xcb_disconnect(m_c); }
  QList<Request> read() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
      const uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == m_active)
          m_seen.append({message->window, message->data.data32[0], message->data.data32[1]});
      } else if (type == XCB_PROPERTY_NOTIFY) {
        m_lastServerTime = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      }
      std::free(event);
    }
    return m_seen;
  }
  // The X server's time now: a property change on the root window comes back with it.
  quint32 serverTime() {
    const char* name = "QUILLORA_TEST_TIME";
    auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    m_lastServerTime = 0;
    xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_root, atom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_c);
    const QDeadlineTimer deadline(5000);
    while (!m_lastServerTime && !deadline.hasExpired()) {
      read();
      QThread::msleep(5);
    }
    return m_lastServerTime;
  }

 private:
  xcb_connection_t* m_c;
  xcb_window_t m_root = 0;
  xcb_atom_t m_active = XCB_NONE;
  quint32 m_lastServerTime = 0;
  QList<Request> m_seen;
};

}  // namespace

class WindowDoorsSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    StartupHooks hooks = makeStartupHooks();
    QVERIFY(hooks.installServices);
    hooks.installServices();
    // The doors of a running copy: its global hot keys and its actions on the session bus.
    QVERIFY(hooks.initializeHotkeys && hooks.updateAppShortcutParameters);
    hooks.initializeHotkeys();
    hooks.updateAppShortcutParameters();
  }
  void cleanupTestCase() {
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  // The user minimises the window the moment a door has brought it back, while the interface
  // thread is still busy and has not yet heard that the window is mapped again: the minimise holds
  // once the thread catches up, the toolkit knows the window minimised, and the next door brings
  // it back again.
  void aMinimiseRightAfterADoorRestoredTheWindowHolds_data() { addWindowRows(); }
  void aMinimiseRightAfterADoorRestoredTheWindowHolds() {
    QFETCH(QString, window);
    QWidget* shown = openWithItsDoor(window);
    QVERIFY(shown);
    const auto closeWindow = ToolWindowDoors::closedAtTheEnd(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    for (int round = 0; round < 3; ++round) {
      QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), 15000);
      WindowManagerState::minimise(shown);
      QTRY_VERIFY_WITH_TIMEOUT(shown->isMinimized(), 15000);
      // The door's own work runs; nothing the X server sends is handled yet.
      QCOMPARE(openWithItsDoor(window), shown);
      const QString fault = WindowManagerState::userMinimisesTheMomentAfterTheDoor(shown, round);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QTRY_VERIFY2_WITH_TIMEOUT(shown->isMinimized(),
                                qPrintable(QStringLiteral("round %1: minimised to the window manager, not to Qt").arg(round)),
                                15000);
      QCOMPARE(openWithItsDoor(window), shown);
      QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(shown), QStringLiteral("Normal"), 15000);
    }
  }

  // Closed and opened again by its door, the window is the one the keyboard types into, each time.
  void aWindowOpenedAgainIsTheActiveOne_data() { addWindowRows(); }
  void aWindowOpenedAgainIsTheActiveOne() {
    QFETCH(QString, window);
    for (int round = 0; round < 3; ++round) {
      QWidget* shown = openWithItsDoor(window);
      QVERIFY(shown);
      QVERIFY(QTest::qWaitForWindowExposed(shown));
      QTRY_VERIFY2_WITH_TIMEOUT(shown->isActiveWindow(),
                                qPrintable(QStringLiteral("round %1: opened again, the window is not active").arg(round)),
                                15000);
      shown->close();
      QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible() || !QApplication::topLevelWidgets().contains(shown), 5000);
      QTest::qWait(300);
    }
  }

  // The hot key's activation of a minimised window tells the window manager when the user asked:
  // the X server's time as the door answers the press (a window manager that prevents focus
  // stealing refuses a request without one, or with an older one), not nothing.
  void aDoorsActivationCarriesTheTimeOfThePress() {
    QWidget* shown = openWithItsDoor(QStringLiteral("Quillora Tools"));
    QVERIFY(shown);
    const auto closeWindow = ToolWindowDoors::closedAtTheEnd(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), 15000);
    WindowManagerState::minimise(shown);
    QTRY_VERIFY_WITH_TIMEOUT(shown->isMinimized(), 15000);
    ActivationRequests requests;
    const quint32 before = requests.serverTime();
    QVERIFY(before);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+alt+t")});
    QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(shown), QStringLiteral("Normal"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), 15000);
    const quint32 after = requests.serverTime();
    QList<ActivationRequests::Request> ours;
    for (const auto& request : requests.read())
      if (request.window == shown->winId()) ours.append(request);
    QVERIFY(!ours.isEmpty());
    for (const auto& request : ours)
      QVERIFY2(request.source == 1 && request.time >= before && request.time <= after,
               qPrintable(QStringLiteral("source %1, time %2 (the server's time before the press: %3, after: %4)")
                              .arg(request.source)
                              .arg(request.time)
                              .arg(before)
                              .arg(after)));
  }
};

QUILLORA_TEST_MAIN(WindowDoorsSessionTest)
#include "test_window_doors_session.moc"
