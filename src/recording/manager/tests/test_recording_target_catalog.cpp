#include "platform/testing/test_registry.h"

#include "recording/manager/recording_target_catalog.h"

#include <QTest>

class TestRecordingTargetCatalog : public QObject {
  Q_OBJECT
 private slots:
  void allowedSetKeepsCatalogueOrderAndLabels() {
    const QStringList allowed =
        RecordingTargetCatalog::allowedTargets(QStringLiteral("sc"), QStringLiteral("single"), QString(), true);
    QCOMPARE(allowed, (QStringList{"main", "window", "multiWindow", "region", "multiRegion", "webRecording"}));
    const auto set = RecordingTargetCatalog::allowedTargetSet({"webRecording", "main", "current"});
    QCOMPARE(set.size(), 3);
    QCOMPARE(set[0], (QPair<QString, QString>{"main", "Main Display"}));
    QCOMPARE(set[1], (QPair<QString, QString>{"current", "Focus Display"}));
    QCOMPARE(set[2], (QPair<QString, QString>{"webRecording", "Web Recording"}));
    QCOMPARE(RecordingTargetCatalog::targetLabel("current", "multi"), QStringLiteral("Focus"));
    QCOMPARE(RecordingTargetCatalog::targetLabel("xyz", "single"), QStringLiteral("xyz"));
  }

  void displayPickerOnlyForTheFocusTargetWithSeveralDisplays_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("needed");
    QTest::newRow("multi sc") << "multi" << "current" << "sc" << true;
    QTest::newRow("multi appcore") << "multi" << "current" << "appcore" << true;
    QTest::newRow("multi camera") << "multi" << "current" << "cameracore" << false;
    QTest::newRow("single") << "single" << "current" << "sc" << false;
    QTest::newRow("main") << "multi" << "main" << "sc" << false;
  }
  void displayPickerOnlyForTheFocusTargetWithSeveralDisplays() {
    QFETCH(QString, mode);
    QFETCH(QString, target);
    QFETCH(QString, engine);
    QFETCH(bool, needed);
    QCOMPARE(RecordingTargetCatalog::needsDisplayPickerForCurrentTarget(mode, target, engine), needed);
  }

  void regionTargetsFillTheKillSwitchDisplays() {
    RecordingPendingTargets pending;
    pending.multiRegions = {RegionTarget(QUuid::createUuid(), 5, {}), RegionTarget(QUuid::createUuid(), 2, {}),
                            RegionTarget(QUuid::createUuid(), 5, {})};
    RegionCaptureSessionSnapshot snapshot;
    RecordingTargetCatalog::regionTargets(pending, "multiRegion", snapshot);
    QCOMPARE(snapshot.displayIDs, (QList<quint32>{2, 5}));
    RecordingTargetCatalog::regionTargets(pending, "region", snapshot);
    QVERIFY(snapshot.displayIDs.isEmpty());
    pending.regionDisplayID = 3;
    RecordingTargetCatalog::regionTargets(pending, "region", snapshot);
    QCOMPARE(snapshot.displayIDs, QList<quint32>{3});
    RecordingTargetCatalog::regionTargets(pending, "main", snapshot);
    QVERIFY(snapshot.displayIDs.isEmpty());
  }
};

QUILLORA_TEST_MAIN(TestRecordingTargetCatalog)
#include "test_recording_target_catalog.moc"
