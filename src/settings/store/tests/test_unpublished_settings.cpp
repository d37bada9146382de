// Preferences read and written straight through the defaults domain, and the multi-region
// panel notice.

#include "platform/testing/test_registry.h"
#include "fixtures/settings_fixture.h"

#include "settings/store/unpublished_settings.h"
#include "settings/store/settings_slice_capture_sharing.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

struct SliceSharingDouble final : SettingsSliceCaptureSharing {
  QList<bool> applied;
  SliceSharingDouble() { install(this); }
  ~SliceSharingDouble() override { install(nullptr); }
  void applySettingsSliceCaptureSharing(bool hidden) override { applied << hidden; }
};

}  // namespace

class UnpublishedSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void restorableTabs_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tab");
    QTest::newRow("first") << 0 << "screenshots";
    QTest::newRow("notifications") << 5 << "notifications";
    QTest::newRow("support") << 6 << "support";
    QTest::newRow("about reopens support") << 7 << "support";
    QTest::newRow("past the last tab") << 8 << "screenshots";
    QTest::newRow("far past the last tab") << 200 << "screenshots";
  }
  void restorableTabs() {
    QFETCH(int, index);
    QFETCH(QString, tab);
    QCOMPARE(settingsTabRawValue(restorableTab(quint8(index))), tab);
  }

  void aboutTabIsRememberedAsSupport() {
    SettingsFixture f;
    auto settings = f.create();
    QCOMPARE(storedLastSettingsTab(*f.defaults), std::nullopt);
    saveLastSettingsTab(*settings, SettingsTab::about);
    QCOMPARE(f.stored(QStringLiteral("LastSettingsTabRawValue")), QVariant(QStringLiteral("support")));
    QCOMPARE(storedLastSettingsTab(*f.defaults), std::optional<SettingsTab>(SettingsTab::support));
    saveLastSettingsTab(*settings, SettingsTab::hotkeys);
    QCOMPARE(storedLastSettingsTab(*f.defaults), std::optional<SettingsTab>(SettingsTab::hotkeys));
    f.defaults->set(QStringLiteral("LastSettingsTabRawValue"), QStringLiteral("bogus"));
    QCOMPARE(storedLastSettingsTab(*f.defaults), std::nullopt);
  }

  void restoredSettingsTab_data() {
    QTest::addColumn<bool>("restoreOn");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<bool>("launcherHidden");
    QTest::addColumn<QString>("tab");
    QTest::newRow("about comes back as support") << true << "about" << true << true << "support";
    QTest::newRow("remembered tab") << true << "hotkeys" << true << true << "hotkeys";
    QTest::newRow("setting off") << false << "hotkeys" << true << true << "screenshots";
    QTest::newRow("window exists") << true << "hotkeys" << false << true << "screenshots";
    QTest::newRow("launcher visible") << true << "hotkeys" << true << false << "screenshots";
    QTest::newRow("names no tab") << true << "bogus" << true << true << "screenshots";
    QTest::newRow("nothing stored") << true << "" << true << true << "screenshots";
  }
  void restoredSettingsTab() {
    QFETCH(bool, restoreOn);
    QFETCH(QString, stored);
    QFETCH(bool, isNew);
    QFETCH(bool, launcherHidden);
    QFETCH(QString, tab);
    SettingsFixture f;
    auto settings = f.create();
    settings->setRestoreLastSettingsTabOnOpen(restoreOn);
    if (!stored.isEmpty()) f.defaults->set(QStringLiteral("LastSettingsTabRawValue"), stored);
    QCOMPARE(settingsTabRawValue(settings->restoredSettingsTab(isNew, launcherHidden)), tab);
  }

  void measuredToolkitSizeLivesInMemoryAndIgnoresSmallChanges() {
    SettingsFixture f;
    auto settings = f.create();
    QSignalSpy changed(settings.get(), &AppSettings::floatingToolkitMeasuredSizeChanged);
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(0, 0));
    settings->updateFloatingToolkitMeasuredSize(1, 300);  // too small: ignored
    f.scheduler.runPending();
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(0, 0));
    settings->updateFloatingToolkitMeasuredSize(320, 48);
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(0, 0));  // taken on a later turn
    f.scheduler.runPending();
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(320, 48));
    settings->updateFloatingToolkitMeasuredSize(320.4, 48.4);
    f.scheduler.runPending();
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(320, 48));
    settings->updateFloatingToolkitMeasuredSize(320, 48.6);
    f.scheduler.runPending();
    QCOMPARE(settings->floatingToolkitMeasuredSize(), QSizeF(320, 48.6));
    QCOMPARE(changed.count(), 2);
    QVERIFY(f.defaults->storedKeys().filter(QStringLiteral("Measured")).isEmpty());
  }

  void hidingPoppedOutSlicesAppliesOnlyOnChange() {
    SettingsFixture f;
    SliceSharingDouble sharing;
    auto settings = f.create();
    QSignalSpy willChange(settings.get(), &AppSettings::objectWillChange);
    QCOMPARE(hidePoppedOutSettingsSlicesFromCaptures(*settings), false);

    // Absent key: false is stored and the windows are refreshed all the same.
    setHidePoppedOutSettingsSlicesFromCaptures(*settings, false);
    QCOMPARE(f.stored(QStringLiteral("HidePoppedOutSettingsSlicesFromCaptures")), QVariant(false));
    QCOMPARE(sharing.applied, QList<bool>{false});
    QCOMPARE(willChange.count(), 1);

    setHidePoppedOutSettingsSlicesFromCaptures(*settings, false);
    QCOMPARE(sharing.applied.size(), 1);
    QCOMPARE(willChange.count(), 1);

    setHidePoppedOutSettingsSlicesFromCaptures(*settings, true);
    QCOMPARE(hidePoppedOutSettingsSlicesFromCaptures(*settings), true);
    QCOMPARE(sharing.applied, (QList<bool>{false, true}));
    QCOMPARE(willChange.count(), 2);
  }

  void automaticWebCaptureIsStoredAndAnnouncedEveryTime() {
    SettingsFixture f;
    auto settings = f.create();
    QCOMPARE(isWebCaptureAutomaticCaptureEnabled(*f.defaults), false);
    f.clearPosted();
    QSignalSpy willChange(settings.get(), &AppSettings::objectWillChange);
    setWebCaptureAutomaticCaptureEnabled(*settings, false);
    setWebCaptureAutomaticCaptureEnabled(*settings, false);
    QCOMPARE(f.posted, (QStringList{QStringLiteral("AppSettingsChanged"), QStringLiteral("AppSettingsChanged")}));
    QCOMPARE(f.writtenKeys.count(QStringLiteral("WebCaptureAutomaticCaptureEnabled")), 2);
    QCOMPARE(willChange.count(), 2);
    setWebCaptureAutomaticCaptureEnabled(*settings, true);
    QCOMPARE(isWebCaptureAutomaticCaptureEnabled(*f.defaults), true);
  }

  void multiRegionPanelNoticeIsPostedOnTheMainThread() {
    SettingsFixture f;
    auto settings = f.create();
    f.clearPosted();
    postMultiRegionSessionPanelVisibilityChanged(*settings);
    QCOMPARE(f.posted, QStringList{QStringLiteral("MultiRegionSessionPanelVisibilityChanged")});

    f.clearPosted();
    QThread* worker = QThread::create([&] { postMultiRegionSessionPanelVisibilityChanged(*settings); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(f.posted.isEmpty());
    f.scheduler.runPending();
    QCOMPARE(f.posted, QStringList{QStringLiteral("MultiRegionSessionPanelVisibilityChanged")});
  }
};

QUILLORA_TEST_MAIN(UnpublishedSettingsTest)
#include "test_unpublished_settings.moc"
