// Parked card panels on a real X server: parking from the slice window's header, placement and
// the remembered frame, the margin's band and ring, the pop-in prompts and their answers, the
// pin rules, and the hot key that follows the parked list.
#include "platform/testing/test_registry.h"
#include "fixtures/card_windows_rig.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/session_tools.h"
#include "settings_window/cards/parked_card_pop_in_setting.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/cardwindows/settings_undocked_card_window_session.h"
#include "settings_window/cardwindows/views/settings_parked_camera_capture_header_controls.h"
#include "settings_window/cardwindows/views/settings_undocked_card_hosting_view.h"
#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"
#include "ui/controls/views/settings_text.h"
#include "ui/windows/views/quillora_window_pin_control.h"
#include "ui/theme/views/modern_group_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QTest>

namespace {

const auto kFileFormat = SettingsPopoutCardID::fileFormat;

// A stand-in card view: a group box that knows its card, so its header offers the park button.
QWidget* standInCard(SettingsPopoutCardID id) {
  auto* box = new ModernGroupBox(SettingsPopoutCardIDs::title(id), SettingsPopoutCardIDs::symbolName(id),
                                 SettingsPopoutCardIDs::tint(id), new QLabel(QStringLiteral("Card content")));
  box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(id));
  return box;
}

// The camera card's stand-in carries the parked controls in its own header.
QWidget* standInCameraCard() {
  auto* box = static_cast<ModernGroupBox*>(standInCard(SettingsPopoutCardID::cameraCapture));
  box->setHeaderTrailing(new SettingsParkedCameraCaptureHeaderControls);
  return box;
}

void xdo(const QStringList& arguments) { runSessionTool(QStringLiteral("/usr/bin/xdotool"), arguments); }

// Whether the window manager still manages the window as shown (ICCCM WM_STATE Normal).
bool windowManagerHolds(const QWidget* window) {
  return SessionTools::output(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("WM_STATE")})
      .contains(QStringLiteral("Normal"));
}

QStringList promptTexts(const QWidget* prompt) {
  QStringList texts;
  for (const SettingsText* text : prompt->findChildren<SettingsText*>()) texts << text->text();
  return texts;
}

QAbstractButton* promptButton(const QWidget* prompt, const char* name) {
  return prompt->findChild<QAbstractButton*>(QLatin1String(name));
}

struct ParkedRig : CardWindowsRig {
  explicit ParkedRig(const QVariantMap& stored = {}) : CardWindowsRig(stored) {
    cards->registerCard(kFileFormat, [] { return standInCard(kFileFormat); });
    cards->registerCard(SettingsPopoutCardID::displaySetup,
                        [] { return standInCard(SettingsPopoutCardID::displaySetup); });
    cards->registerCard(SettingsPopoutCardID::cameraCapture, standInCameraCard);
  }
  SettingsUndockedCardWindowController* panel(SettingsPopoutCardID id) const { return parked->parkedController(id); }
  // Opens the card's slice window and parks it with its header's park button.
  SettingsUndockedCardWindowController* openAndPark(SettingsPopoutCardID id) {
    QWidget* slice = open(id);
    if (!slice) return nullptr;
    QWidget* park = slice->findChild<QWidget*>(QStringLiteral("SettingsCardHeaderSliceUndockButton"));
    if (!park || !park->isVisible()) return nullptr;
    QTest::mouseClick(park, Qt::LeftButton);
    SettingsUndockedCardWindowController* controller = panel(id);
    return controller && QTest::qWaitForWindowExposed(controller->panel()) ? controller : nullptr;
  }
  void clickPopIn(SettingsPopoutCardID id) {
    QWidget* control = panel(id)->panel()->findChild<QWidget*>(QStringLiteral("SettingsCardPopInControl"));
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton);
  }
  QWidget* promptShown() const { return prompts->isShowing() ? prompts->promptView() : nullptr; }
};

}  // namespace

class ParkedCardPanelsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void parkingPlacesThePanelBesideItsSliceWindow() {
    ParkedRig s({{"QuilloraSettingsCardWindowFrame.fileFormat", "{{100, 500}, {600, 300}}"}});
    QWidget* slice = s.open(kFileFormat);
    QVERIFY(slice);
    QTRY_COMPARE(slice->frameGeometry().topLeft(), QPoint(100, 500));
    const int postsBefore = s.visibilityPosts;
    SettingsUndockedCardWindowController* controller = s.openAndPark(kFileFormat);
    QVERIFY(controller);
    QTRY_COMPARE(controller->panel()->geometry(), QRect(136, 536, 520, 240));
    QVERIFY(!slice->isVisible());
    QVERIFY(s.cards->controller(kFileFormat)->session().isCardUndocked());
    QCOMPARE(SettingsParkedCompanionsStore::shared().openCardIDs(), QList<SettingsPopoutCardID>{kFileFormat});
    QVERIFY(SettingsParkedCompanionsStore::hasParkedCards());
    QVERIFY(s.visibilityPosts > postsBefore);
    QVERIFY(s.rig.manager->openSettingsCardWindowIDs().contains(QStringLiteral("card:fileFormat")));
    // The card inside knows it is parked: its header offers no park button.
    for (const QWidget* button : controller->panel()->findChildren<QWidget*>(QStringLiteral("SettingsCardHeaderSliceUndockButton")))
      QVERIFY(!button->isVisible());
    QVERIFY(controller->panel()->findChild<QWidget*>(QStringLiteral("SettingsUndockedCardCornerControls")));

    // Without a compositing manager (the test session's) the margin shows the theme's window
    // colour, never black.
    XcbStillCapture capture;
    const QPoint margin = controller->panel()->geometry().topLeft() + QPoint(4, 120);
    const QColor window = controller->panel()->palette().color(QPalette::Window);
    QTRY_COMPARE(capture.grabScreenRect(QRect(margin, QSize(1, 1)), false, {}).pixelColor(0, 0), window);
    QVERIFY(window != QColor(Qt::black));

    // Showing the slice window again brings the panel forward and leaves the card parked.
    s.cards->show(kFileFormat);
    QVERIFY(!slice->isVisible());
    QCOMPARE(s.panel(kFileFormat), controller);
  }

  // The band resizes (the mover keeps off it), the ring outside it moves the panel, and the
  // frame is stored at the release and used by the next parking after a relaunch.
  void bandDragIsRememberedAcrossRelaunch() {
    QString stored;
    QRect resized;
    {
      ParkedRig s;
      SettingsUndockedCardWindowController* controller = s.openAndPark(kFileFormat);
      QVERIFY(controller);
      QWidget* panel = controller->panel();
      QTRY_VERIFY(panel->isActiveWindow() || panel->isVisible());
      const QRect start = panel->geometry();
      const QPoint rightBand = start.topLeft() + QPoint(start.width() - 24 + 2, start.height() / 2);
      const QPoint ring = start.topLeft() + QPoint(start.width() - 6, start.height() / 2);
      QCOMPARE(s.mover.dragKind(panel, rightBand), QuilloraBorderlessWindowMovementController::DragKind::none);
      QCOMPARE(s.mover.dragKind(panel, ring), QuilloraBorderlessWindowMovementController::DragKind::exclusive);
      QCOMPARE(s.mover.dragKind(panel, start.topLeft() + QPoint(start.width() / 2, 100)),
               QuilloraBorderlessWindowMovementController::DragKind::none);

      xdo({"mousemove", QString::number(rightBand.x()), QString::number(rightBand.y())});
      QTest::qWait(200);
      xdo({"mousedown", "1"});
      QTRY_VERIFY(controller->hostingView()->isUserResizing());
      QCOMPARE(s.mover.dragKind(panel, ring), QuilloraBorderlessWindowMovementController::DragKind::none);
      xdo({"mousemove", QString::number(rightBand.x() + 60), QString::number(rightBand.y() + 5)});
      QTRY_COMPARE(panel->width(), start.width() + 60);
      QCOMPARE(panel->geometry().topLeft(), start.topLeft());
      xdo({"mouseup", "1"});
      QTRY_VERIFY(!controller->hostingView()->isUserResizing());
      resized = panel->geometry();
      stored = s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsUndockedCardWindowFrame.fileFormat")).value_or(QString());
      QCOMPARE(WindowFrameString::decode(stored), std::optional<QRectF>(QRectF(resized)));
    }
    ParkedRig relaunched({{"QuilloraSettingsUndockedCardWindowFrame.fileFormat", stored}});
    QVERIFY(SettingsParkedCompanionsStore::shared().openCardIDs().isEmpty());
    SettingsUndockedCardWindowController* again = relaunched.openAndPark(kFileFormat);
    QVERIFY(again);
    QTRY_COMPARE(again->panel()->geometry(), resized);
  }

  void unusableSavedFramesGiveTheDefaultPlacement_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("narrower than the minimum") << "{{300, 300}, {400, 300}}";
    QTest::newRow("off both monitors") << "{{3790, 100}, {520, 240}}";
  }
  void unusableSavedFramesGiveTheDefaultPlacement() {
    QFETCH(QString, stored);
    ParkedRig s({{"QuilloraSettingsCardWindowFrame.fileFormat", "{{100, 500}, {600, 300}}"},
                 {"QuilloraSettingsUndockedCardWindowFrame.fileFormat", stored}});
    SettingsUndockedCardWindowController* controller = s.openAndPark(kFileFormat);
    QVERIFY(controller);
    QTRY_COMPARE(controller->panel()->geometry(), QRect(136, 536, 520, 240));
  }

  // Ask on: Escape, Cancel and a close request leave the card parked; Return docks it once.
  void popInAsksFirst() {
    ParkedRig s;
    QVERIFY(s.openAndPark(kFileFormat));
    QPointer<QWidget> shownBefore;
    const auto ask = [&] {
      // Asks again only once the window manager has let the hidden prompt go, as a person's
      // next click would; it handles the hide in its own time.
      if (shownBefore && !QTest::qWaitFor([&] { return !windowManagerHolds(shownBefore); }))
        return static_cast<QWidget*>(nullptr);
      s.clickPopIn(kFileFormat);
      QWidget* prompt = s.promptShown();
      if (!prompt || !QTest::qWaitForWindowExposed(prompt->window())) return static_cast<QWidget*>(nullptr);
      shownBefore = prompt->window();
      return prompt;
    };
    QWidget* prompt = ask();
    QVERIFY(prompt);
    QCOMPARE(promptTexts(prompt),
             (QStringList{"Pop this settings card back in?",
                          "This will return \u201CFile Format\u201D to its settings slice. Cancel leaves it parked."}));
    // Escape belongs to the prompt: pressed in the panel it changes nothing.
    QTest::keyClick(s.panel(kFileFormat)->panel(), Qt::Key_Escape);
    QVERIFY(s.prompts->isShowing());
    QTest::keyClick(prompt->window(), Qt::Key_Escape);
    QVERIFY(!s.prompts->isShowing());
    QVERIFY(s.panel(kFileFormat));

    prompt = ask();
    QVERIFY(prompt);
    QTest::mouseClick(promptButton(prompt, "SettingsParkedCardPromptCancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!s.prompts->isShowing());
    QVERIFY(s.panel(kFileFormat));

    prompt = ask();
    QVERIFY(prompt);
    QWidget* promptWindow = prompt->window();
    promptWindow->close();
    QVERIFY(!s.prompts->isShowing());
    QVERIFY(s.panel(kFileFormat));
    QCOMPARE(SettingsParkedCompanionsStore::shared().openCardIDs(), QList<SettingsPopoutCardID>{kFileFormat});

    prompt = ask();
    QVERIFY(prompt);
    QPointer<QWidget> panel = s.panel(kFileFormat)->panel();
    QTest::keyClick(promptWindow, Qt::Key_Return);
    QTest::keyClick(promptWindow, Qt::Key_Return);  // answered already: nothing
    QTRY_VERIFY(!panel);
    QVERIFY(!s.parked->isParked(kFileFormat));
    QVERIFY(SettingsParkedCompanionsStore::shared().openCardIDs().isEmpty());
    QVERIFY(!SettingsParkedCompanionsStore::hasParkedCards());
    QWidget* slice = s.window(kFileFormat);
    QVERIFY(slice);
    QTRY_VERIFY(slice->isVisible());
    QVERIFY(!s.cards->controller(kFileFormat)->session().isCardUndocked());
  }

  // A newer prompt replaces the open one: confirming pops in the second card only.
  void newerPromptReplacesTheOlder() {
    ParkedRig s;
    QVERIFY(s.openAndPark(kFileFormat));
    QVERIFY(s.openAndPark(SettingsPopoutCardID::displaySetup));
    // Listed by title, not by order of parking.
    QCOMPARE(SettingsParkedCompanionsStore::shared().openCardIDs(),
             (QList<SettingsPopoutCardID>{SettingsPopoutCardID::displaySetup, kFileFormat}));
    s.clickPopIn(kFileFormat);
    s.clickPopIn(SettingsPopoutCardID::displaySetup);
    QWidget* prompt = s.promptShown();
    QVERIFY(prompt);
    QVERIFY(promptTexts(prompt).last().contains(QStringLiteral("\u201CDisplay Setup\u201D")));
    QTest::mouseClick(promptButton(prompt, "SettingsParkedCardPromptConfirmButton"), Qt::LeftButton);
    QTRY_VERIFY(!s.parked->isParked(SettingsPopoutCardID::displaySetup));
    QVERIFY(s.parked->isParked(kFileFormat));
    QCOMPARE(SettingsParkedCompanionsStore::shared().openCardIDs(), QList<SettingsPopoutCardID>{kFileFormat});
  }

  void pinnedCardsAndHiddenSlices() {
    ParkedRig s({{"DontPopInParkedCardWhilePinned", true}, {"HideSliceWindowWhenPoppingCardIn", true}});
    SettingsUndockedCardWindowController* controller = s.openAndPark(kFileFormat);
    QVERIFY(controller);
    controller->session().togglePinned();
    QVERIFY(controller->session().isWindowPinned());
    s.clickPopIn(kFileFormat);
    QWidget* prompt = s.promptShown();
    QVERIFY(prompt);
    QCOMPARE(promptTexts(prompt).first(), QStringLiteral("This card is pinned"));
    QVERIFY(!promptButton(prompt, "SettingsParkedCardPromptCancelButton"));
    QCOMPARE(promptButton(prompt, "SettingsParkedCardPromptConfirmButton")->text(), QStringLiteral("OK"));
    s.prompts->confirm();
    QVERIFY(s.parked->isParked(kFileFormat));

    // Unpinned, with the ask turned off (confirmed through the same prompt): pops in at once and
    // the slice window stays hidden but docked.
    controller->session().togglePinned();
    setAskBeforePoppingParkedCardIn(*s.rig.settings, false, controller->panel());
    prompt = s.promptShown();
    QVERIFY(prompt);
    QCOMPARE(promptTexts(prompt).first(), QStringLiteral("Turn off ask before popping a card back in?"));
    QVERIFY(s.rig.settings->askBeforePoppingParkedCardIn());
    QTest::mouseClick(promptButton(prompt, "SettingsParkedCardPromptConfirmButton"), Qt::LeftButton);
    QTRY_VERIFY(!s.rig.settings->askBeforePoppingParkedCardIn());
    QPointer<QWidget> panel = controller->panel();
    s.clickPopIn(kFileFormat);
    QVERIFY(!s.prompts->isShowing());
    QTRY_VERIFY(!panel);
    QVERIFY(!s.window(kFileFormat)->isVisible());
    QVERIFY(!s.cards->controller(kFileFormat)->session().isCardUndocked());
  }

  // A panel closed by another door docks its card; the camera card carries the controls itself.
  void closingAndTheCameraCard() {
    ParkedRig s({{"RecordingEngine", "sc"}});
    SettingsUndockedCardWindowController* controller = s.openAndPark(SettingsPopoutCardID::cameraCapture);
    QVERIFY(controller);
    QWidget* panel = controller->panel();
    QVERIFY(!panel->findChild<QWidget*>(QStringLiteral("SettingsUndockedCardCornerControls")));
    auto* header = panel->findChild<SettingsParkedCameraCaptureHeaderControls*>();
    QVERIFY(header);
    QTRY_VERIFY(header->findChild<QWidget*>(QStringLiteral("SettingsCardPopInControl")));
    // Its pin pins the panel as the corner controls of other cards do.
    auto* pin = header->findChild<QuilloraWindowPinControl*>();
    QVERIFY(pin);
    QTest::mouseClick(pin, Qt::LeftButton);
    QVERIFY(controller->session().isWindowPinned());
    QVERIFY(pin->isPinned());

    // Outside a parked panel the controls show nothing.
    SettingsParkedCameraCaptureHeaderControls loose;
    QVERIFY(!loose.chrome());
    QVERIFY(!loose.findChild<QWidget*>(QStringLiteral("SettingsCardPopInControl")));

    QPointer<QWidget> guarded(panel);
    s.cards->closeUndockedCardWindow(QStringLiteral("cameraCapture"));
    QTRY_VERIFY(!guarded);
    QVERIFY(!s.parked->isParked(SettingsPopoutCardID::cameraCapture));
    QVERIFY(!s.cards->controller(SettingsPopoutCardID::cameraCapture)->session().isCardUndocked());
    QVERIFY(!s.window(SettingsPopoutCardID::cameraCapture)->isVisible());
    QVERIFY(SettingsParkedCompanionsStore::shared().openCardIDs().isEmpty());
  }

  // "Open Parked Settings Cards" is a live shortcut only while a card is parked.
  void hotKeyFollowsTheParkedCards() {
    ParkedRig s;
    X11GlobalHotkeys x11;
    QVERIFY(x11.isConnected());
    HotkeyManager hotkeys(*s.rig.defaults, s.rig.center, s.rig.scheduler, &x11, *s.rig.manager);
    HotkeySettings settings = hotkeySettingsFrom(*s.rig.settings);
    SettingsCardWindowsStartup::connectParkedCards(settings);
    hotkeys.setSettings(settings);
    hotkeys.start();
    hotkeys.setHotkeys([&] {
      HotkeyTable table = hotkeys.hotkeys();
      table[QStringLiteral("show_parked_settings_cards")].key = QStringLiteral("k");
      table[QStringLiteral("show_parked_settings_cards")].modifiers = {QStringLiteral("control"), QStringLiteral("option")};
      return table;
    }());
    const QString line = QStringLiteral("🪟 HOTKEY: Open Settings Windows for parked settings cards");
    const auto press = [&] {
      LogCapture log;
      xdo({"key", "ctrl+alt+k"});
      QTest::qWait(300);
      s.rig.scheduler.runPending();
      return log.hasLine(line);
    };
    QVERIFY(!press());
    QVERIFY(s.openAndPark(kFileFormat));
    QVERIFY(hotkeys.registeredActions().contains(QStringLiteral("show_parked_settings_cards")));
    QVERIFY(press());
    s.rig.settings->setAskBeforePoppingParkedCardIn(false);
    s.clickPopIn(kFileFormat);
    QVERIFY(!hotkeys.registeredActions().contains(QStringLiteral("show_parked_settings_cards")));
    QVERIFY(!press());
  }
};

QUILLORA_TEST_MAIN(ParkedCardPanelsSessionTest)
#include "test_parked_card_panels_session.moc"
