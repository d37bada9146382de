#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/overlays/recording_overlay_position_store.h"
#include "recording/overlays/views/mobility_core_recording_overlay_presenter.h"
#include "recording/overlays/views/resizable_window_view.h"
#include "fixtures/overlay_test_rig.h"

#include <QTest>
#include <memory>

namespace {

// An Escape monitor the test presses by hand.
struct FakeEscapeMonitors {
  std::function<void()> onEscape;
  int installed = 0;
  struct Registration : GlobalHotkeyRegistration {
    FakeEscapeMonitors* owner;
    explicit Registration(FakeEscapeMonitors* o) : owner(o) {}
    ~Registration() override { owner->onEscape = nullptr; }
  };
  MobilityCoreRecordingOverlayPresenter::EscapeMonitorFactory factory() {
    return [this](std::function<void()> handler) -> std::unique_ptr<GlobalHotkeyRegistration> {
      ++installed;
      onEscape = std::move(handler);
      return std::make_unique<Registration>(this);
    };
  }
};

const QString kHud = QStringLiteral("MobilityCoreRecordingOverlayHUD");

}  // namespace

class MobilityCoreRecordingOverlayPresenterTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OverlayTestRig> rig;
  std::unique_ptr<MobilityCoreRecordingOverlayPresenter> presenter;
  FakeEscapeMonitors escape;
  int stops = 0;
  int previewDismissals = 0;

  void makePresenter() {
    MobilityCoreRecordingOverlayPresenter::Services s;
    s.settings = rig->settings.get();
    s.center = &rig->center;
    s.scheduler = &rig->scheduler;
    s.manager = rig->manager.get();
    s.defaults = rig->defaults.get();
    s.exclusions = &rig->exclusions;
    s.mover = rig->mover.get();
    s.screens = overlayTestScreens;
    s.facadeState = [] { return MobilityCoreState::recording; };
    s.stopRecording = [this] { ++stops; };
    s.addEscapeMonitor = escape.factory();
    s.dismissSizePreview = [this] { ++previewDismissals; };
    presenter = std::make_unique<MobilityCoreRecordingOverlayPresenter>(std::move(s));
  }

 private slots:
  void init() {
    rig = std::make_unique<OverlayTestRig>();
    escape = {};
    stops = 0;
    previewDismissals = 0;
    makePresenter();
  }
  void cleanup() {
    presenter.reset();
    rig.reset();
  }

  void showsOneBarAndStoresItsOriginWhenHidden() {
    LogCapture log;
    presenter->show();
    QCOMPARE(OverlayTestRig::windowsNamed(kHud).size(), 1);
    QWidget* bar = presenter->overlayWindow();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(1580, 20, 320, 220));
    QVERIFY(rig->exclusions.windows().contains(quint32(bar->winId())));
    QVERIFY(rig->mover->isRegistered(bar));
    QCOMPARE(previewDismissals, 1);
    QVERIFY(log.hasLine(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Showing overlay for MobilityCore recording "
                                       "(target=main)")));

    presenter->show();
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MobilityCoreRecordingOverlay: Overlay already visible")));
    QCOMPARE(OverlayTestRig::windowsNamed(kHud).size(), 1);

    const quint32 id = quint32(bar->winId());
    bar->move(700, 300);
    presenter->hide();
    rig->settle();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(OverlayTestRig::windowsNamed(kHud).isEmpty());
    QVERIFY(!rig->exclusions.windows().contains(id));
    QCOMPARE(presenter->positionStore().savedOrigin(), std::optional<QPointF>(QPointF(700, 300)));

    // The next bar comes back there; a hide without a bar does nothing.
    presenter->show();
    QCOMPARE(presenter->overlayWindow()->pos(), QPoint(700, 300));
    presenter->hide();
    log.clear();
    presenter->hide();
    QVERIFY(log.lines().isEmpty());
  }

  void sizesAndOriginsAreKeptInBounds() {
    rig->defaults->set(QStringLiteral("RecordingOverlayOriginX"), 5000.0);
    rig->defaults->set(QStringLiteral("RecordingOverlayOriginY"), 5000.0);
    rig->settings->setRecordingOverlayWidth(100);
    rig->settings->setRecordingOverlayHeight(100);
    presenter->show();
    QCOMPARE(presenter->overlayWindow()->geometry(), QRect(1640, 900, 280, 180));
  }

  void followsTheSizeSettingsKeepingTheTopEdge() {
    presenter->show();
    QWidget* bar = presenter->overlayWindow();
    bar->move(100, 100);
    rig->settings->setRecordingOverlayWidth(400);
    rig->settings->setRecordingOverlayHeight(300);
    rig->settle();
    QCOMPARE(bar->geometry(), QRect(100, 100, 400, 300));
    // Near the bottom edge the grown bar is pulled back on screen.
    bar->move(100, 900);
    rig->settings->setRecordingOverlayHeight(360);
    rig->settle();
    QCOMPARE(bar->geometry(), QRect(100, 720, 400, 360));
  }

  void regionTargetsAndAudioOnlyNeverShowTheBar_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::newRow("region") << "sc" << "region";
    QTest::newRow("multiRegion") << "sc" << "multiRegion";
  }
  void regionTargetsAndAudioOnlyNeverShowTheBar() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    rig->settings->setRecordingEngine(engine);
    rig->settings->setRecordingTarget(target);
    rig->settle();
    QCOMPARE(rig->settings->recordingTarget(), target);
    presenter->show();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(OverlayTestRig::windowsNamed(kHud).isEmpty());
    QVERIFY(!presenter->isEscapeMonitoringInstalled());

    LogCapture log;
    rig->center.post(QStringLiteral("RecordingConfigChanged"));
    rig->settle();
    QVERIFY(log.hasLine(
        QStringLiteral("🎬 MobilityCoreRecordingOverlay: Suppressed for region capture (target=%1)").arg(target)));
  }

  void audioOnlyCaptureIsSuppressed() {
    rig->settings->setRecordingEngine(QStringLiteral("appcore"));
    rig->settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    rig->settle();
    presenter->show();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(presenter->isSuppressedForTarget());
  }

  void escapeStopsWindowRecordingsOnly() {
    rig->settings->setRecordingTarget(QStringLiteral("window"));
    rig->settle();
    QCOMPARE(rig->settings->recordingTarget(), QStringLiteral("window"));
    rig->manager->setRecording(true);
    rig->settle();
    QVERIFY(presenter->overlayWindow());
    QVERIFY(presenter->isEscapeMonitoringInstalled());
    QVERIFY(escape.onEscape);
    escape.onEscape();
    QCOMPARE(stops, 0);  // the stop runs on a later turn, never inside the key handler
    rig->settle();
    QCOMPARE(stops, 1);

    // Stopping takes the bar and the monitor down.
    rig->manager->setRecording(false);
    rig->settle();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(!escape.onEscape);

    // During a display recording Escape is not watched at all.
    rig->settings->setRecordingTarget(QStringLiteral("main"));
    rig->manager->setRecording(true);
    rig->settle();
    QVERIFY(presenter->overlayWindow());
    QVERIFY(!presenter->isEscapeMonitoringInstalled());
    presenter->stopRecordingViaEscapeKey();
    QCOMPARE(stops, 1);
  }

  void hiddenBarForWindowCapturesKeepsEscape() {
    rig->settings->setRecordingTarget(QStringLiteral("window"));
    rig->settings->setHideRecordingOverlayWindowAndRegion(true);
    rig->manager->setRecording(true);
    rig->settle();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(presenter->isEscapeMonitoringInstalled());
    // Switching the preference off during the recording brings the bar.
    rig->settings->setHideRecordingOverlayWindowAndRegion(false);
    rig->settle();
    QVERIFY(presenter->overlayWindow());
  }

  void hiddenByPreferenceForDisplays() {
    rig->settings->setHideRecordingOverlay(true);
    LogCapture log;
    presenter->show();
    QVERIFY(!presenter->overlayWindow());
    QVERIFY(!presenter->isEscapeMonitoringInstalled());
    QVERIFY(log.hasLine(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Overlay hidden by user preference (target=main)")));
  }

  void engineStatesDriveTheBar() {
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    rig->settle();
    QVERIFY(presenter->overlayWindow());
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::finalizing));
    rig->settle();
    QVERIFY(!presenter->overlayWindow());
    rig->settings->setRecordingEngine(QStringLiteral("cameracore"));
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant::fromValue(MobilityCoreState::recording));
    rig->center.post(QStringLiteral("MobilityCoreStateChanged"), QVariant(true));  // wrong type: ignored
    rig->settle();
    QVERIFY(!presenter->overlayWindow());
  }

  void hideSparesTheSizePreview() {
    auto* sample = new QWidget;
    sample->setObjectName(QStringLiteral("RecordingOverlaySizePreview"));
    new ResizableWindowView(*rig->settings, sample);
    auto* stray = new QWidget;
    new ResizableWindowView(*rig->settings, stray);
    presenter->hide();
    rig->settle();
    QCOMPARE(OverlayTestRig::windowsNamed(QStringLiteral("RecordingOverlaySizePreview")).size(), 1);
    QVERIFY(!QApplication::topLevelWidgets().contains(stray));
    delete sample;
  }
};

QUILLORA_TEST_MAIN(MobilityCoreRecordingOverlayPresenterTest)
#include "test_mobility_core_recording_overlay_presenter.moc"
