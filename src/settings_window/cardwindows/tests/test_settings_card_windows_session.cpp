// Slice windows on a real X server with two monitors: opened from the Recording tab's card
// header, remembered in place and size, refused where the placement rules say so, pinned with
// the window manager, and kept out of captures when the user asks.
#include "platform/testing/test_registry.h"
#include "fixtures/card_windows_rig.h"

#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/log_capture.h"
#include "settings_window/cards/views/recording_tab_cards_view.h"
#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"
#include "settings_window/cardwindows/settings_card_window_session.h"
#include "settings_window/window/settings_window_view.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

QString windowState(const QWidget* window) {
  return runSessionTool(QStringLiteral("/usr/bin/xprop"),
                        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
}

QRect centredDefault(SettingsPopoutCardID id) {
  return WindowFrameGeometry::centredFrame(QSizeF(SettingsPopoutCardIDs::defaultWindowSize(id)),
                                           QRectF(QGuiApplication::primaryScreen()->availableGeometry()))
      .toRect();
}

}  // namespace

class SettingsCardWindowsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void headerButtonInTheRecordingTabOpensOneWindow() {
    CardWindowsRig s({{"RecordingEngine", "sc"}});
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
    CardWindowsRig s;
    const auto card = SettingsPopoutCardID::engineAndQuality;
    QWidget* window = s.open(card);
    QVERIFY(window);
    const QString id = QString::number(window->winId());
    QCOMPARE(runSessionTool("/usr/bin/xdotool", {"windowsize", id, "720", "640"}), QString());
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
    CardWindowsRig s({{"QuilloraSettingsCardWindowFrame.engineAndQuality", stored}});
    QWidget* window = s.open(SettingsPopoutCardID::engineAndQuality);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), centredDefault(SettingsPopoutCardID::engineAndQuality));
    s.closeAndWait(SettingsPopoutCardID::engineAndQuality);
  }

  void legacyFrameKeyIsMigratedOnFirstOpen() {
    const QString legacy = QStringLiteral("{{200, 150}, {700, 600}}");
    CardWindowsRig s({{"QuilloraSettingsCardWindowFrame.recentWebCaptures", legacy}});
    QWidget* window = s.open(SettingsPopoutCardID::recentCaptures);
    QVERIFY(window);
    QTRY_COMPARE(window->geometry(), QRect(200, 150, 700, 600));
    QCOMPARE(s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsCardWindowFrame.recentWebCaptures")),
             std::nullopt);
    QVERIFY(s.rig.defaults->stringValue(QStringLiteral("QuilloraSettingsCardWindowFrame.recentCaptures")));
    s.closeAndWait(SettingsPopoutCardID::recentCaptures);
  }

  void placementRulesRefuseSilently() {
    CardWindowsRig s({{"RecordingEngine", "cameracore"}});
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
    CardWindowsRig s;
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
    CardWindowsRig s({{"RecordingEngine", "sc"}});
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
