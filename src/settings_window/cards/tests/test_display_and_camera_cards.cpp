// The Display Setup, Camera Capture, CameraCore camera selection and Web Capture settings cards:
// what each shows for the engine, target and host, and what their controls store.
#include "platform/testing/test_registry.h"
#include "settings_window/cards/tests/fixtures/card_view_rig.h"
#include "settings_window/cards/views/settings_popout_camera_capture_cards.h"
#include "settings_window/cards/views/settings_popout_display_setup_card.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "settings_window/cards/views/settings_popout_web_capture_settings_card.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"
#include "ui/theme/views/themed_buttons.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(SettingsCardPopoutHostMode)

namespace {

// A card placed in a host of the given mode and shown.
template <typename Card>
struct HostedCard {
  CardViewRig rig;
  QWidget host;
  Card* card;
  HostedCard(const QVariantMap& stored, SettingsCardPopoutHostMode mode) : rig(stored) {
    if (mode != SettingsCardPopoutHostMode::fullSettings) SettingsCardHost::setHostMode(&host, mode);
    // The launch keeps each engine's last target; the target under test is chosen afterwards.
    if (stored.contains("RecordingTarget")) rig.settings->setRecordingTarget(stored.value("RecordingTarget").toString());
    card = new Card(*rig.settings, &host);
    host.resize(640, 700);
    host.show();
    QCoreApplication::processEvents();
  }
  QString notice() const {
    auto* message = card->template findChild<SettingsPopoutIneligibleMessage*>();
    return message ? message->text() : QString();
  }
};

int countPosts(NotificationCenter& center, const QString& name, const std::function<void()>& action) {
  int posts = 0;
  const auto token = center.addObserver(name, [&posts](const Notification&) { ++posts; });
  action();
  QCoreApplication::processEvents();
  center.removeObserver(token);
  return posts;
}

// Stands in for the camera area's own cards: a labelled widget per kind.
struct InstalledCameraCards {
  InstalledCameraCards() {
    CameraSettingsCards::setFactory([](CameraSettingsCardKind kind, AppSettings&) -> QWidget* {
      auto* card = new QLabel;
      card->setObjectName(kind == CameraSettingsCardKind::cameraCapture ? QStringLiteral("CameraCaptureCard")
                          : kind == CameraSettingsCardKind::appCoreCamera ? QStringLiteral("AppCoreCameraCard")
                                                                          : QStringLiteral("CameraCoreCaptureCard"));
      return card;
    });
  }
  ~InstalledCameraCards() { CameraSettingsCards::setFactory({}); }
};

const QString kDisplayNotice = QStringLiteral(
    "Display Setup is not available for the current recording engine. Open All Settings to change the engine.");
const QString kCameraNotice = QStringLiteral(
    "Camera Capture is not available for the current recording engine or target. Open All Settings to change the "
    "engine or target.");

}  // namespace

class DisplayAndCameraCardsTest : public QObject {
  Q_OBJECT
 private slots:
  void displaySetupFollowsEngineAndHost_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<SettingsCardPopoutHostMode>("host");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<bool>("notice");
    QTest::newRow("sc in settings") << "sc" << SettingsCardPopoutHostMode::fullSettings << true << false;
    QTest::newRow("appcore parked") << "appcore" << SettingsCardPopoutHostMode::undockedCompanion << true << false;
    QTest::newRow("cameracore in settings") << "cameracore" << SettingsCardPopoutHostMode::fullSettings << false
                                            << false;
    QTest::newRow("cameracore in slice") << "cameracore" << SettingsCardPopoutHostMode::sliceDocked << false << true;
  }
  void displaySetupFollowsEngineAndHost() {
    QFETCH(QString, engine);
    QFETCH(SettingsCardPopoutHostMode, host);
    HostedCard<SettingsPopoutDisplaySetupCard> f({{"RecordingEngine", engine}, {"DisplayMode", "single"}}, host);
    QFETCH(bool, controls);
    QCOMPARE(f.card->groupBox() != nullptr, controls);
    QFETCH(bool, notice);
    QCOMPARE(f.notice(), notice ? kDisplayNotice : QString());
  }

  void displayModeButtonsAndPanel() {
    HostedCard<SettingsPopoutDisplaySetupCard> f({{"RecordingEngine", "sc"}, {"DisplayMode", "weird"}},
                                                 SettingsCardPopoutHostMode::fullSettings);
    // An unknown mode selects neither button and explains the multi-display mode.
    QVERIFY(!f.card->modeButton("single")->isSelected());
    QVERIFY(!f.card->modeButton("multi")->isSelected());
    QCOMPARE(f.card->infoPanel()->titleLabel()->text(), QStringLiteral("Multi-Display Mode"));

    NotificationCenter& center = f.rig.center;
    QCOMPARE(countPosts(center, "DisplayModeChanged", [&] { f.card->modeButton("single")->click(); }), 1);
    QCOMPARE(f.rig.defaults->stringValue("DisplayMode"), std::optional<QString>("single"));
    QTRY_VERIFY(f.card->modeButton("single") && f.card->modeButton("single")->isSelected());
    QCOMPARE(f.card->infoPanel()->titleLabel()->text(), QStringLiteral("Single Display Mode"));
    const QString text = f.card->findChild<QLabel*>("DisplayModeInfoText")->text();
    QVERIFY(text.contains(QStringLiteral("multiple windows (up to 10 files), and multiple regions (up to 5 files)")));

    // The selected mode's button writes nothing and announces nothing.
    QCOMPARE(countPosts(center, "DisplayModeChanged", [&] { f.card->modeButton("single")->click(); }), 0);
  }

  void cameraCardDispatch_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<SettingsCardPopoutHostMode>("host");
    QTest::addColumn<QString>("shown");  // the inner card's name; "notice"; empty: nothing
    using H = SettingsCardPopoutHostMode;
    QTest::newRow("sc main") << QVariantMap{{"RecordingEngine", "sc"}, {"RecordingTarget", "main"}} << H::fullSettings
                             << "CameraCaptureCard";
    QTest::newRow("sc all, slice") << QVariantMap{{"RecordingEngine", "sc"}, {"RecordingTarget", "all"}}
                                   << H::sliceDocked << "CameraCaptureCard";
    QTest::newRow("appcore main") << QVariantMap{{"RecordingEngine", "appcore"}, {"RecordingTarget", "main"}}
                                  << H::sliceDocked << "AppCoreCameraCard";
    QTest::newRow("appcore audio only")
        << QVariantMap{{"RecordingEngine", "appcore"}, {"RecordingTarget", "main"},
                       {"Quillora.AppCore.CaptureShape", "audioOnly"}}
        << H::sliceDocked << "notice";
    QTest::newRow("sc window, slice") << QVariantMap{{"RecordingEngine", "sc"}, {"RecordingTarget", "window"}}
                                      << H::sliceDocked << "notice";
    QTest::newRow("sc window, settings") << QVariantMap{{"RecordingEngine", "sc"}, {"RecordingTarget", "window"}}
                                         << H::fullSettings << "";
    QTest::newRow("cameracore, parked") << QVariantMap{{"RecordingEngine", "cameracore"}, {"RecordingTarget", "main"}}
                                        << H::undockedCompanion << "notice";
  }
  void cameraCardDispatch() {
    QFETCH(QVariantMap, stored);
    QFETCH(SettingsCardPopoutHostMode, host);
    QFETCH(QString, shown);
    InstalledCameraCards cameraCards;
    HostedCard<SettingsPopoutCameraCaptureCard> f(stored, host);
    QWidget* view = f.card->shownView();
    if (shown.isEmpty()) {
      QVERIFY(!view);
      return;
    }
    QVERIFY(view);
    if (shown != QLatin1String("notice")) {
      QCOMPARE(view->objectName(), shown);
      return;
    }
    QCOMPARE(f.notice(), kCameraNotice);
    // Parked, the header controls stand above the notice; in a slice window they are absent.
    auto* controls = f.card->findChild<QWidget*>("CameraCaptureParkedHeaderSlot");
    QCOMPARE(controls != nullptr, host == SettingsCardPopoutHostMode::undockedCompanion);
    if (controls)
      QVERIFY(controls->mapTo(f.card, QPoint()).y() <
              f.card->findChild<SettingsPopoutIneligibleMessage*>()->mapTo(f.card, QPoint()).y());
  }

  void cameraCardSwitchesWithTheTarget() {
    InstalledCameraCards cameraCards;
    HostedCard<SettingsPopoutCameraCaptureCard> f({{"RecordingEngine", "sc"}, {"RecordingTarget", "main"}},
                                                  SettingsCardPopoutHostMode::sliceDocked);
    QCOMPARE(f.card->shownView()->objectName(), QStringLiteral("CameraCaptureCard"));
    f.rig.settings->setRecordingTarget(QStringLiteral("region"));
    QTRY_COMPARE(f.notice(), kCameraNotice);
    f.rig.settings->setRecordingTarget(QStringLiteral("current"));
    QTRY_VERIFY(f.card->shownView() && f.card->shownView()->objectName() == QLatin1String("CameraCaptureCard"));
  }

  // The CameraCore cameras are chosen in this card wherever it is shown while CameraCore is the
  // engine; with another engine a card window says where it applies, the settings window shows nothing.
  void cameraCoreSelectionShowsItsCardForCameraCore() {
    InstalledCameraCards cameraCards;
    using H = SettingsCardPopoutHostMode;
    for (H host : {H::fullSettings, H::sliceDocked, H::sliceUndocked, H::undockedCompanion}) {
      HostedCard<SettingsPopoutCameraCoreCaptureCard> f({{"RecordingEngine", "cameracore"}}, host);
      QVERIFY(f.card->shownView());
      QCOMPARE(f.card->shownView()->objectName(), QStringLiteral("CameraCoreCaptureCard"));
    }
    for (H host : {H::sliceDocked, H::sliceUndocked, H::undockedCompanion}) {
      HostedCard<SettingsPopoutCameraCoreCaptureCard> f({{"RecordingEngine", "sc"}}, host);
      QCOMPARE(f.notice(), QStringLiteral("CameraCore Camera Selection applies to the CameraCore engine. Choose "
                                          "CameraCore in Engine & Quality to pick its cameras here."));
    }
    HostedCard<SettingsPopoutCameraCoreCaptureCard> inSettings({{"RecordingEngine", "sc"}}, H::fullSettings);
    QVERIFY(!inSettings.card->shownView());
  }

  void webCaptureSettingsCard() {
    CardViewRig rig({{"WebCaptureNetworkEnabled", false}, {"WebCaptureRestoreLastSession", true}});
    SettingsPopoutWebCaptureSettingsCard card(*rig.settings);
    card.resize(560, 400);
    card.show();
    // Network off: the restore switch keeps its value but is disabled, dimmed, with the note.
    QVERIFY(card.restoreSessionRow()->toggle()->isChecked());
    QVERIFY(!card.restoreSessionRow()->isEnabled());
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(card.restoreSessionRow()->graphicsEffect())->opacity(), 0.55);
    QVERIFY(card.networkNote()->isVisible());

    // Automatic capture: off while no key is stored; switching on stores true and posts once.
    QAbstractButton* automatic = card.automaticCaptureRow()->toggle();
    QVERIFY(automatic->isEnabled());
    QVERIFY(!automatic->isChecked());
    QCOMPARE(countPosts(rig.center, "AppSettingsChanged", [&] { automatic->click(); }), 1);
    QCOMPARE(rig.defaults->boolValue("WebCaptureAutomaticCaptureEnabled"), std::optional<bool>(true));
    QVERIFY(automatic->isChecked());

    rig.settings->setWebCaptureNetworkEnabled(true);
    QTRY_VERIFY(card.restoreSessionRow()->isEnabled());
    QVERIFY(!card.networkNote()->isVisible());
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(card.restoreSessionRow()->graphicsEffect())->opacity(), 1.0);
  }
};

QUILLORA_TEST_MAIN(DisplayAndCameraCardsTest)
#include "test_display_and_camera_cards.moc"
