// The cards of this area reached through their doors: the card windows open them by id, and a
// window left open follows the settings (content, then the notice, then content again).
#include "platform/testing/test_registry.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/testing/test_environment.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/views/settings_popout_display_setup_card.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "settings_window/cards/views/settings_popout_web_capture_settings_card.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/cardwindows/views/settings_card_windows_startup.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "fixtures/tab_pages_rig.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QAbstractButton>
#include <QTest>

namespace {

struct CardWindowsRig {
  TestEnvironment::IsolatedHome home;
  TabPagesRig rig;
  QuilloraBorderlessWindowMovementController mover{[] { return false; }, CaptureExclusionRegistry::shared()};
  std::unique_ptr<SettingsCardSliceWindows> cards;
  explicit CardWindowsRig(const QVariantMap& stored) : rig(stored) {
    SettingsCardWindowEnvironment environment;
    environment.settings = rig.settings.get();
    environment.center = &rig.center;
    environment.recordingManager = rig.recording.get();
    environment.mover = &mover;
    cards = std::make_unique<SettingsCardSliceWindows>(environment);
    SettingsCardWindowsStartup::install(*rig.settings, *rig.recording, rig.center, *cards, {});
  }
  ~CardWindowsRig() {
    cards.reset();
    SettingsCardWindows::install(nullptr);
  }
  QWidget* open(const QString& card) {
    cards->showCard(card);
    SettingsCardWindowController* controller = cards->controller(*SettingsPopoutCardIDs::fromRawValue(card));
    QWidget* window = controller ? controller->window() : nullptr;
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
  }
};

}  // namespace

class CaptureCardsWindowsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void anOpenDisplaySetupWindowFollowsTheEngine() {
    CardWindowsRig s({{"RecordingEngine", "sc"}, {"DisplayMode", "single"}});
    QWidget* window = s.open(QStringLiteral("displaySetup"));
    QVERIFY(window);
    QTRY_VERIFY(window->findChild<QWidget*>("displaySetupCard"));
    window->findChild<QAbstractButton*>("DisplayModeOption.multi")->click();
    QCOMPARE(s.rig.defaults->stringValue("DisplayMode"), std::optional<QString>("multi"));

    s.rig.settings->setRecordingEngine(QStringLiteral("cameracore"));
    QTRY_VERIFY(window->findChild<SettingsPopoutIneligibleMessage*>());
    QVERIFY(!window->findChild<QWidget*>("displaySetupCard"));
    s.rig.settings->setRecordingEngine(QStringLiteral("sc"));
    QTRY_VERIFY(window->findChild<QWidget*>("displaySetupCard"));
    QVERIFY(!window->findChild<SettingsPopoutIneligibleMessage*>());
  }

  void webCaptureSettingsOpensInItsWindow() {
    CardWindowsRig s({{"WebCaptureNetworkEnabled", true}});
    QWidget* window = s.open(QStringLiteral("webCaptureSettings"));
    QVERIFY(window);
    auto* card = window->findChild<SettingsPopoutWebCaptureSettingsCard*>();
    QVERIFY(card);
    card->automaticCaptureRow()->toggle()->click();
    QVERIFY(isWebCaptureAutomaticCaptureEnabled(*s.rig.defaults));
    QVERIFY(card->restoreSessionRow()->isEnabled());
  }
};

QUILLORA_TEST_MAIN(CaptureCardsWindowsSessionTest)
#include "test_capture_cards_windows_session.moc"
