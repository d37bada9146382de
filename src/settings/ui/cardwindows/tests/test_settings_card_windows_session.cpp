// Slice windows on a real X server with two monitors: opened from the Recording tab's card
// header, remembered in place and size, refused where the placement rules say so, pinned with
// the window manager, and kept out of captures when the user asks.
#include "platform/testing/test_registry.h"
#include "settings/ui/cardwindows/views/settings_card_slice_windows.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "settings/store/unpublished_settings.h"
#include "settings/ui/cards/tests/support/card_view_rig.h"
#include "settings/ui/cards/views/recording_tab_cards_view.h"
#include "settings/ui/cards/views/settings_popout_engine_and_quality_card.h"
#include "settings/ui/cardwindows/settings_card_window_session.h"
#include "settings/ui/cardwindows/views/settings_card_windows_startup.h"
#include "settings/ui/window/settings_window_view.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(10000)) return {};
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString windowState(const QWidget* window) {
  return runTool(QStringLiteral("/usr/bin/xprop"),
                 {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
}

QRect centredDefault(SettingsPopoutCardID id) {
  return WindowFrameGeometry::centredFrame(QSizeF(SettingsPopoutCardIDs::defaultWindowSize(id)),
                                           QRectF(QGuiApplication::primaryScreen()->availableGeometry()))
      .toRect();
}

// Slice windows over scratch settings, with their own mover, installed as the card windows.
struct SliceWindowsRig {
  TestEnvironment::IsolatedHome home;
  CardViewRig rig;
  QuilloraBorderlessWindowMovementController mover{
      [this] { return hidePoppedOutSettingsSlicesFromCaptures(*rig.settings); }, CaptureExclusionRegistry::shared()};
  std::unique_ptr<SettingsCardSliceWindows> cards;
  int visibilityPosts = 0;

  explicit SliceWindowsRig(const QVariantMap& stored = {}) : rig(stored) {
    SettingsCardWindowEnvironment environment;
    environment.settings = rig.settings.get();
    environment.center = &rig.center;
    environment.recordingManager = rig.manager.get();
    environment.mover = &mover;
    cards = std::make_unique<SettingsCardSliceWindows>(environment);
    SettingsCardWindowsStartup::install(*rig.settings, *rig.manager, rig.center, *cards, {});
    SettingsSliceCaptureSharing::install(&mover);
    rig.center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                           [this](const Notification&) { ++visibilityPosts; });
  }
  ~SliceWindowsRig() {
    cards.reset();
    SettingsCardWindows::install(nullptr);
    SettingsSliceCaptureSharing::install(nullptr);
  }
  QWidget* window(SettingsPopoutCardID id) const {
    SettingsCardWindowController* controller = cards->controller(id);
    return controller ? controller->window() : nullptr;
  }
  // Shows the card and waits for its window on screen.
  QWidget* open(SettingsPopoutCardID id) {
    cards->show(id);
    QWidget* shown = window(id);
    return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
  }
  void closeAndWait(SettingsPopoutCardID id) {
    QPointer<QWidget> shown = window(id);
    cards->controller(id)->close();
    QTRY_VERIFY(!shown);
    QTRY_VERIFY(!cards->controller(id));
  }
};

}  // namespace

class SettingsCardWindowsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void headerButtonInTheRecordingTabOpensOneWindow() {
    SliceWindowsRig s({{"RecordingEngine", "sc"}});
    SettingsWindowView settingsWindow(SettingsTab::recording, *s.rig.settings, s.rig.center);
    settingsWindow.resize(900, 800);
    settingsWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));
    auto* tab = settingsWindow.findChild<RecordingTabCardsView*>();
    QVERIFY(tab);
    QWidget* button = tab->engineAndQualityCard()->findChild<QWidget*>(QStringLiteral("SettingsCardHeaderPopoutButton"));
    QVERIFY(button);

    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* window = s.window(SettingsPopoutCardID::engineAndQuality);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Engine & Quality"));
    QCOMPARE(window->size(), QSize(600, 520));
    QTRY_COMPARE(window->geometry(), centredDefault(SettingsPopoutCardID::engineAndQuality));
    QCOMPARE(s.visibilityPosts, 1);
    QVERIFY(s.rig.manager->openSettingsCardWindowIDs().contains(QStringLiteral("card:engineAndQuality")));
    // The card inside is the slice's own, with the park button in place of the pop-out one.
    auto* card = window->findChild<SettingsPopoutEngineAndQualityCard*>();
    QVERIFY(card);
    QVERIFY(!card->findChild<QWidget*>(QStringLiteral("SettingsCardHeaderPopoutButton")));
    // Two 1920 × 1080 monitors: no "Ultra".
    QCOMPARE(visibleOptionLabels(card, QStringLiteral("QualityOption.")), (QStringList{"High", "Medium", "Low"}));

    settingsWindow.activateWindow();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(s.window(SettingsPopoutCardID::engineAndQuality), window);
    QCOMPARE(s.visibilityPosts, 2);
    QTRY_VERIFY(window->isActiveWindow());

    s.closeAndWait(SettingsPopoutCardID::engineAndQuality);
    QCOMPARE(s.visibilityPosts, 3);
  }

  void frameIsRememberedAcrossCloseAndReopen() {
    SliceWindowsRig s;
    const auto card = SettingsPopoutCardID::engineAndQuality;
    QWidget* window = s.open(card);
    QVERIFY(window);
    const QString id = QString::number(window->winId());
    QCOMPARE(runTool("/usr/bin/xdotool", {"windowsize", id, "720", "640"}), QString());
    QTRY_COMPARE(window->size(), QSize(720, 640));
    const QRect resized = window->geometry();
    s.closeAndWait(card);
    const auto stored = s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsCardWindowFrame.engineAndQuality"));
    QVERIFY(stored);
    QCOMPARE(WindowFrameString::decode(*stored), std::optional<QRectF>(QRectF(resized)));

    window = s.open(card);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), resized);
    s.closeAndWait(card);
  }

  void unusableFramesGiveTheCentredDefault_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("too small") << "{{100, 100}, {100, 100}}";
    // Only 50 pixels reach into the second monitor: inset by 80 it misses both.
    QTest::newRow("off both monitors") << "{{3790, 100}, {600, 520}}";
  }
  void unusableFramesGiveTheCentredDefault() {
    QFETCH(QString, stored);
    SliceWindowsRig s({{"QuilloraSettingsCardWindowFrame.engineAndQuality", stored}});
    QWidget* window = s.open(SettingsPopoutCardID::engineAndQuality);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), centredDefault(SettingsPopoutCardID::engineAndQuality));
    s.closeAndWait(SettingsPopoutCardID::engineAndQuality);
  }

  void legacyFrameKeyIsMigratedOnFirstOpen() {
    const QString legacy = QStringLiteral("{{200, 150}, {700, 600}}");
    SliceWindowsRig s({{"QuilloraSettingsCardWindowFrame.recentWebCaptures", legacy}});
    QWidget* window = s.open(SettingsPopoutCardID::recentCaptures);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), QRect(200, 150, 700, 600));
    QCOMPARE(s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsCardWindowFrame.recentWebCaptures")),
             std::nullopt);
    QVERIFY(s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsCardWindowFrame.recentCaptures")));
    s.closeAndWait(SettingsPopoutCardID::recentCaptures);
  }

  void placementRulesRefuseSilently() {
    SliceWindowsRig s({{"RecordingEngine", "cameracore"}});
    LogCapture log;
    s.cards->showCard(QStringLiteral("toolMediaStudio"));
    s.cards->showCard(QStringLiteral("displaySetup"));
    s.cards->showCard(QStringLiteral("noSuchCard"));
    QVERIFY(!s.cards->controller(SettingsPopoutCardID::toolMediaStudio));
    QVERIFY(!s.cards->controller(SettingsPopoutCardID::displaySetup));
    QCOMPARE(s.visibilityPosts, 0);
    QVERIFY(log.lines().isEmpty());
    // The magnifier card is never offered by the pop-out rule, yet it opens here.
    QVERIFY(s.open(SettingsPopoutCardID::toolMagnifier));
    s.closeAndWait(SettingsPopoutCardID::toolMagnifier);
  }

  void pinningKeepsTheWindowAboveAndInPlace() {
    SliceWindowsRig s;
    const auto card = SettingsPopoutCardID::fileFormat;
    QWidget* window = s.open(card);
    QVERIFY(window);
    const QRect before = window->geometry();
    const WId id = window->winId();
    SettingsCardWindowController* controller = s.cards->controller(card);
    controller->setPinned(true);
    QVERIFY(controller->session().isWindowPinned());
    QTRY_VERIFY_WITH_TIMEOUT(windowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    controller->setPinned(false);
    QTRY_VERIFY_WITH_TIMEOUT(!windowState(window).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    QCOMPARE(window->winId(), id);
    QCOMPARE(window->geometry(), before);
    QVERIFY(window->isVisible());
    s.closeAndWait(card);
  }

  void hiddenSlicesStayOutOfCaptures() {
    SliceWindowsRig s({{"RecordingEngine", "sc"}});
    XcbStillCapture capture;
    capture.prepareForExclusions();
    QWidget below;
    below.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    below.setGeometry(100, 100, 900, 800);
    below.setAutoFillBackground(true);
    QPalette red = below.palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    below.setPalette(red);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));

    s.rig.defaults->set(QStringLiteral("QuilloraSettingsCardWindowFrame.recordingTarget"),
                        QStringLiteral("{{200, 150}, {620, 560}}"));
    QWidget* window = s.open(SettingsPopoutCardID::recordingTarget);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), QRect(200, 150, 620, 560));
    QTest::qWait(300);
    const QRect probe(window->geometry().center(), QSize(1, 1));
    const auto grab = [&] {
      return capture.grabScreenRect(probe, false, CaptureExclusionRegistry::shared().windows()).pixelColor(0, 0);
    };
    QVERIFY(grab() != QColor(255, 0, 0));

    setHidePoppedOutSettingsSlicesFromCaptures(*s.rig.settings, true);
    QCOMPARE(grab(), QColor(255, 0, 0));
    setHidePoppedOutSettingsSlicesFromCaptures(*s.rig.settings, false);
    QVERIFY(grab() != QColor(255, 0, 0));
    s.closeAndWait(SettingsPopoutCardID::recordingTarget);
  }
};

QUILLORA_TEST_MAIN(SettingsCardWindowsSessionTest)
#include "test_settings_card_windows_session.moc"
