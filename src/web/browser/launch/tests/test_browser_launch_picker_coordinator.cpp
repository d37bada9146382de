// The launch coordinator over fake window classes: which request shows the picker, brings a
// window forward or does nothing; what the user's choice opens; the same or another request
// while a picker is up; the room for another window; the sole-window-in-front question.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/browser_launch_picker_view.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_option_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// One family of fake window classes: counts, real (plain) windows, and the openers' calls.
struct FakeLaunchFamily {
  int tabbed = 0;
  int standalone = 0;
  QList<QWidget*> tabbedWindows;
  QList<QWidget*> standaloneWindows;
  QStringList opened;
  int frontPickers = 0;

  void installInto(BrowserLaunchFamily& f) {
    f.tabbedCount = [this] { return tabbed; };
    f.standaloneCount = [this] { return standalone; };
    f.tabbedWindows = [this] { return tabbedWindows; };
    f.standaloneWindows = [this] { return standaloneWindows; };
    f.frontmostTabbedWindow = [this] { return tabbedWindows.isEmpty() ? nullptr : tabbedWindows.last(); };
    f.frontmostStandaloneWindow = [this] { return standaloneWindows.isEmpty() ? nullptr : standaloneWindows.last(); };
    f.showPrimaryWindow = [this] { opened << QStringLiteral("primary"); };
    f.openNewWindow = [this] { opened << QStringLiteral("new"); };
    f.openStandaloneWindow = [this](const QUrl& url, const std::optional<QRectF>& cascade) {
      opened << QStringLiteral("standalone ") + url.toString() + (cascade ? QStringLiteral(" cascaded") : QString());
    };
    f.presentFrontPicker = [this] { ++frontPickers; };
  }
};

struct CoordinatorRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  BrowserLaunchPickerPanelController panel;
  BrowserLaunchPickerCoordinator coordinator{&settings, &panel};
  FakeLaunchFamily capture;
  FakeLaunchFamily recording;
  QStringList completions;

  CoordinatorRig() {
    settings.setWebCaptureNetworkEnabled(true);
    settings.setWebRecordingNetworkEnabled(true);
    capture.installInto(coordinator.family(BrowserProduct::webCapture));
    recording.installInto(coordinator.family(BrowserProduct::webRecording));
  }
  ~CoordinatorRig() { panel.dismiss(); }

  BrowserLaunchPickerCoordinator::Completion recorder(const QString& name) {
    return [this, name](std::optional<BrowserWindowKind> kind, std::optional<QUrl> url) {
      completions << name + QLatin1Char(':') + (kind ? rawValue(*kind) : QStringLiteral("none")) +
                         (url ? QLatin1Char(' ') + url->toString() : QString());
    };
  }
  BrowserLaunchPickerView* view() const { return qobject_cast<BrowserLaunchPickerView*>(panel.panel()->content()); }
  bool pickerShown() const { return panel.panel()->isVisible() && view(); }
};

}  // namespace

class TestBrowserLaunchPickerCoordinator : public QObject {
  Q_OBJECT
 private slots:
  void featureOffDoesNothingAndLogsNothing() {
    CoordinatorRig rig;
    rig.settings.setWebCaptureNetworkEnabled(false);
    LogCapture log;
    rig.coordinator.openWebCapture();
    rig.coordinator.openNewWebCaptureWindow();
    QVERIFY(!rig.panel.panel()->isVisible());
    QVERIFY(log.lines().isEmpty());
    rig.settings.setWebCaptureNetworkEnabled(true);
    rig.coordinator.openWebCapture();
    QVERIFY(rig.pickerShown());
    QCOMPARE(rig.coordinator.product(), BrowserProduct::webCapture);
    QCOMPARE(rig.coordinator.phase(), BrowserLaunchPickerPhase::chooseType());
    QCOMPARE(rig.view()->header()->title(), QStringLiteral("Open Web Capture"));
    QCOMPARE(rig.panel.panel()->size(), QSize(480, 400));
  }

  void primaryOpenChoicesOpenTheRightWindow() {
    CoordinatorRig rig;
    rig.coordinator.openWebCapture();
    rig.view()->tabbedCard()->click();
    QCOMPARE(rig.capture.opened, QStringList{"primary"});
    QVERIFY(!rig.panel.panel()->isVisible());
    QVERIFY(!rig.coordinator.product());

    // A refused address keeps the picker at the address step with the message and an empty field.
    rig.coordinator.openWebCapture();
    rig.coordinator.submitAddress(QStringLiteral("localhost:8080"));
    QVERIFY(rig.pickerShown());
    QCOMPARE(rig.coordinator.phase(), BrowserLaunchPickerPhase::enterURL(BrowserWindowKind::standalone));
    QCOMPARE(rig.view()->header()->title(), QStringLiteral("Enter URL"));
    QCOMPARE(rig.view()->validationLabel()->text(), QStringLiteral("“localhost:8080” is not a valid URL."));
    QCOMPARE(rig.view()->addressField()->text(), QString());
    QTest::keyClicks(rig.view()->addressField(), QStringLiteral("example.org"));
    QTest::keyClick(rig.view()->addressField(), Qt::Key_Return);
    QCOMPARE(rig.capture.opened, (QStringList{"primary", "standalone https://example.org"}));
    QVERIFY(!rig.panel.panel()->isVisible());
    QVERIFY(!rig.coordinator.validationMessage());
  }

  void cancelAndEscapeCallTheCompletionOnceWithNoKind() {
    CoordinatorRig rig;
    rig.capture.tabbed = 1;
    rig.coordinator.present(BrowserProduct::webCapture, BrowserLaunchIntent::newWindow, rig.recorder("a"));
    rig.view()->cancelButton()->click();
    QCOMPARE(rig.completions, QStringList{"a:none"});
    QVERIFY(!rig.panel.panel()->isVisible());

    rig.coordinator.present(BrowserProduct::webCapture, BrowserLaunchIntent::newWindow, rig.recorder("b"));
    QTest::keyClick(rig.view()->cancelButton(), Qt::Key_Escape);
    QCOMPARE(rig.completions, (QStringList{"a:none", "b:none"}));
    QVERIFY(!rig.panel.hasKeyMonitor());
    QVERIFY(rig.capture.opened.isEmpty());
  }

  void theSameRequestKeepsThePickerAnotherReplacesIt() {
    CoordinatorRig rig;
    rig.capture.tabbed = 1;
    rig.coordinator.present(BrowserProduct::webCapture, BrowserLaunchIntent::newWindow, rig.recorder("first"));
    rig.view()->standaloneCard()->click();
    QVERIFY(QTest::qWaitFor([&] { return rig.view()->addressField() != nullptr; }, 2000));
    QTest::keyClicks(rig.view()->addressField(), QStringLiteral("typed.example"));
    BrowserLaunchPickerView* shown = rig.view();

    rig.coordinator.present(BrowserProduct::webCapture, BrowserLaunchIntent::newWindow, rig.recorder("second"));
    QCOMPARE(rig.view(), shown);
    QCOMPARE(rig.view()->addressField()->text(), QStringLiteral("typed.example"));
    rig.view()->primaryButton()->click();
    QCOMPARE(rig.completions, QStringList{"second:standalone https://typed.example"});

    // Another family drops the shown picker's completion without calling it.
    rig.completions.clear();
    rig.coordinator.present(BrowserProduct::webCapture, BrowserLaunchIntent::newWindow, rig.recorder("capture"));
    rig.coordinator.present(BrowserProduct::webRecording, BrowserLaunchIntent::newWindow, rig.recorder("recording"));
    QCOMPARE(rig.coordinator.product(), BrowserProduct::webRecording);
    QCOMPARE(rig.view()->header()->title(), QStringLiteral("Open Recording Browser"));
    rig.coordinator.cancelPicker();
    QCOMPARE(rig.completions, QStringList{"recording:none"});
  }

  void roomForAnotherWindow_data() {
    QTest::addColumn<int>("tabbed");
    QTest::addColumn<int>("standalone");
    QTest::addColumn<bool>("room");
    QTest::newRow("none") << 0 << 0 << false;
    QTest::newRow("one") << 1 << 0 << true;
    QTest::newRow("one standalone") << 0 << 1 << true;
    QTest::newRow("ten and three") << 10 << 3 << true;
    QTest::newRow("ten and ten") << 10 << 10 << false;
  }
  void roomForAnotherWindow() {
    QFETCH(int, tabbed);
    QFETCH(int, standalone);
    QFETCH(bool, room);
    CoordinatorRig rig;
    rig.capture.tabbed = rig.recording.tabbed = tabbed;
    rig.capture.standalone = rig.recording.standalone = standalone;
    QCOMPARE(rig.coordinator.canOpenAnotherWebCaptureWindow(), room);
    QCOMPARE(rig.coordinator.canOpenAnotherWebRecordingWindow(), room);
    LogCapture log;
    rig.coordinator.openNewWebRecordingWindow();
    QCOMPARE(rig.pickerShown(), room);
    QCOMPARE(log.contains(QStringLiteral(
                 "🌐 BrowserLaunchCoordinator: New Recording Browser window ignored — no open window or at capacity")),
             !room);
  }

  void newWindowChoicesAndTheIgnoredLine() {
    CoordinatorRig rig;
    LogCapture log;
    rig.coordinator.openNewWebCaptureWindow();
    QVERIFY(log.hasLine(
        QStringLiteral("🌐 BrowserLaunchCoordinator: New Web Capture window ignored — no open window or at capacity")));
    QVERIFY(!rig.panel.panel()->isVisible());

    // Ten tabbed, three standalone: the picker; the full kind goes to its opener, whose limit alert answers.
    rig.capture.tabbed = 10;
    rig.capture.standalone = 3;
    QWidget front;
    front.show();
    rig.capture.standaloneWindows = {&front};
    rig.coordinator.openNewWebCaptureWindow();
    QVERIFY(rig.pickerShown());
    rig.view()->tabbedCard()->click();
    QCOMPARE(rig.capture.opened, QStringList{"new"});
    rig.coordinator.openNewWebCaptureWindow();
    rig.coordinator.submitAddress(QStringLiteral("https://b.example/"));
    QCOMPARE(rig.capture.opened, (QStringList{"new", "standalone https://b.example/ cascaded"}));
  }

  void pickAnotherStandaloneStaysAtItsStepOnARefusal() {
    CoordinatorRig rig;
    rig.coordinator.present(BrowserProduct::webRecording, BrowserLaunchIntent::pickAnotherStandaloneURL,
                            rig.coordinator.openAnotherStandaloneWindow(BrowserProduct::webRecording));
    QCOMPARE(rig.view()->header()->title(), QStringLiteral("Pick another URL"));
    rig.coordinator.submitAddress(QStringLiteral("ftp://x"));
    QCOMPARE(rig.coordinator.phase(), BrowserLaunchPickerPhase::pickAnotherURL());
    QVERIFY(rig.view()->validationLabel());
    rig.coordinator.submitAddress(QStringLiteral("c.example"));
    QCOMPARE(rig.recording.opened, QStringList{"standalone https://c.example"});
    QVERIFY(rig.capture.opened.isEmpty());
  }

  void bringingForward() {
    CoordinatorRig rig;
    QWidget tabbed;
    QWidget standalone;
    tabbed.show();
    standalone.show();
    int posted = 0;
    NotificationObserverSet observers(NotificationCenter::defaultCenter());
    observers.add(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                  [&](const Notification&) { ++posted; });

    // One window: that window, announced for capture.
    rig.capture.tabbed = 1;
    rig.capture.tabbedWindows = {&tabbed};
    tabbed.showMinimized();
    rig.coordinator.openWebCapture();
    QVERIFY(!tabbed.isMinimized());
    QCOMPARE(posted, 1);
    QVERIFY(!rig.panel.panel()->isVisible());

    // A sole standalone recording window comes forward unannounced.
    rig.recording.standalone = 1;
    rig.recording.standaloneWindows = {&standalone};
    rig.coordinator.openWebRecording();
    QCOMPARE(posted, 1);

    // Two or more: the picker of open windows.
    rig.capture.standalone = 1;
    rig.capture.standaloneWindows = {&standalone};
    rig.coordinator.openWebCapture();
    QCOMPARE(rig.capture.frontPickers, 1);
  }

  void soleWindowInFront() {
    CoordinatorRig rig;
    QWidget a;
    QWidget b;
    a.show();
    b.show();
    QList<QWidget*> order{&a, &b};
    rig.coordinator.ownWindowsFrontToBack() = [&] { return order; };
    QVERIFY(QTest::qWaitForWindowActive(&a) || QGuiApplication::applicationState() == Qt::ApplicationActive);
    QVERIFY(!rig.coordinator.isSoleWindowFrontmost({}));
    QVERIFY(!rig.coordinator.isSoleWindowFrontmost({&a, &b}));
    QVERIFY(rig.coordinator.isSoleWindowFrontmost({&a}));
    QVERIFY(!rig.coordinator.isSoleWindowFrontmost({&b}));  // another of ours is in front of it
    a.showMinimized();
    QVERIFY(!rig.coordinator.isSoleWindowFrontmost({&a}));
    a.hide();
    QVERIFY(!rig.coordinator.isSoleWindowFrontmost({&a}));
  }
};

QUILLORA_TEST_MAIN(TestBrowserLaunchPickerCoordinator)
#include "test_browser_launch_picker_coordinator.moc"
