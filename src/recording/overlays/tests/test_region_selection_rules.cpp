#include "platform/testing/test_registry.h"

#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/multi_region_setup_rules.h"
#include "recording/overlays/region_kill_switch_policy.h"
#include "recording/overlays/region_recording_finder_thumbnail.h"
#include "recording/overlays/region_selection_geometry.h"

#include <QTest>
#include <limits>

using KillSwitchContext = RegionKillSwitchPolicy::Context;
Q_DECLARE_METATYPE(KillSwitchContext)

namespace {

KillSwitchContext regionRulesContext(const QString& target, const QString& engine, bool recording,
                                     MobilityCoreState state, bool selection = false, bool multi = false) {
  KillSwitchContext c;
  c.recordingTarget = target;
  c.recordingEngine = engine;
  c.isRecording = recording;
  c.engineState = state;
  c.isSelectionActive = selection;
  c.isMultiRegionSelectionActive = multi;
  return c;
}

}  // namespace

class RegionSelectionRulesTest : public QObject {
  Q_OBJECT
 private slots:
  void selectionWindowDrawing_data() {
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<bool>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("labelFrame");
    QTest::newRow("50 wide: no label") << QRectF(10, 10, 50, 200) << false << QString() << QRectF();
    QTest::newRow("51 × 51: labelled") << QRectF(100, 100, 51, 51) << true << QStringLiteral("  51 × 51  ")
                                       << QRectF(65.5, 161, 120, 24);
    QTest::newRow("fractions dropped") << QRectF(0, 0, 640.7, 480.2) << true << QStringLiteral("  640 × 480  ")
                                       << QRectF(260.35, 490.2, 120, 24);
    // Drawn near the bottom edge, the label stays 10 px above it.
    QTest::newRow("near the bottom") << QRectF(200, 800, 300, 260) << true << QStringLiteral("  300 × 260  ")
                                     << QRectF(290, 1080 - 34, 120, 24);
  }
  void selectionWindowDrawing() {
    QFETCH(QRectF, current);
    QFETCH(bool, label);
    const auto drawing = RegionSelectionGeometry::overlayDrawing(QSizeF(1920, 1080), {}, current);
    QCOMPARE(drawing.showsLabel, label);
    if (!label) return;
    QFETCH(QString, text);
    QFETCH(QRectF, labelFrame);
    QCOMPARE(drawing.labelText, text);
    QCOMPARE(drawing.labelFrame, labelFrame);
  }

  void cutOutsLeaveRegionsUndimmed() {
    const QRectF committed(100, 100, 200, 200);
    const QRectF overlapping(250, 250, 200, 200);
    const auto drawing = RegionSelectionGeometry::overlayDrawing(QSizeF(1920, 1080), {committed, QRectF(5, 5, 300, 0)},
                                                                 overlapping);
    QVERIFY(drawing.veil.contains(QPointF(50, 50)));      // outside every region: dimmed
    QVERIFY(!drawing.veil.contains(QPointF(150, 150)));   // inside a region: clear
    QVERIFY(drawing.veil.contains(QPointF(275, 275)));    // where two overlap, dimmed again
    QVERIFY(drawing.veil.contains(QPointF(100, 5)));      // a line cuts out nothing
    QCOMPARE(drawing.outline.boundingRect(), committed.united(overlapping));
    const auto empty = RegionSelectionGeometry::overlayDrawing(QSizeF(1920, 1080), {}, QRectF());
    QVERIFY(empty.outline.isEmpty());
    QVERIFY(!empty.showsLabel);
  }

  void displayLocalRectsAreRelativeToTheScreen() {
    const QRectF global = RegionSelectionGeometry::spannedRect({2400, 500}, {2100, 300});
    QCOMPARE(global, QRectF(2100, 300, 300, 200));
    QCOMPARE(RegionSelectionGeometry::displayLocalRect(global, QRectF(1920, 0, 1920, 1080)), QRectF(180, 300, 300, 200));
  }

  void trimmedIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << "42" << true << qint64(42);
    QTest::newRow("spaces and newline") << " \t7\n" << true << qint64(7);
    QTest::newRow("plus") << "+3" << true << qint64(3);
    QTest::newRow("minus") << "-12" << true << qint64(-12);
    QTest::newRow("leading zeros") << "007" << true << qint64(7);
    QTest::newRow("empty") << "  " << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("sign alone") << "+" << false << qint64(0);
    QTest::newRow("inner space") << "1 2" << false << qint64(0);
    QTest::newRow("fraction") << "1.5" << false << qint64(0);
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("64-bit minimum") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
  }
  void trimmedIntegers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, expected);
    const std::optional<qint64> value = trimmedIntegerValue(text);
    QCOMPARE(value.has_value(), valid);
    if (valid) QCOMPARE(*value, expected);
  }

  void killSwitchWanted_data() {
    QTest::addColumn<KillSwitchContext>("context");
    QTest::addColumn<bool>("wanted");
    using S = MobilityCoreState;
    QTest::newRow("window target") << regionRulesContext("window", "sc", true, S::recording) << false;
    QTest::newRow("region under appcore") << regionRulesContext("region", "appcore", true, S::recording) << false;
    QTest::newRow("region recording") << regionRulesContext("region", "sc", true, S::recording) << true;
    QTest::newRow("multi-region paused") << regionRulesContext("multiRegion", "sc", true, S::paused) << true;
    QTest::newRow("single selection open") << regionRulesContext("region", "sc", false, S::idle, true) << true;
    QTest::newRow("multi selection open") << regionRulesContext("multiRegion", "sc", false, S::idle, false, true) << true;
    for (S state : {S::stopping, S::finalizing, S::ready, S::idle})
      QTest::newRow(qPrintable(QStringLiteral("flag set, engine ") + mobilityCoreStateName(state)))
          << regionRulesContext("region", "sc", true, state) << false;
  }
  void killSwitchWanted() {
    QFETCH(KillSwitchContext, context);
    QFETCH(bool, wanted);
    QCOMPARE(RegionKillSwitchPolicy::shouldShowKillSwitch(context), wanted);
  }

  void killSwitchDisplays() {
    const QList<quint32> selection{3, 7, 9};
    const QList<quint32> session{7};
    using S = MobilityCoreState;
    QCOMPARE(RegionKillSwitchPolicy::targetDisplayIDs(regionRulesContext("region", "sc", false, S::idle, true), selection, session),
             selection);
    QCOMPARE(RegionKillSwitchPolicy::targetDisplayIDs(regionRulesContext("multiRegion", "sc", true, S::recording), selection, session),
             session);
    QCOMPARE(RegionKillSwitchPolicy::targetDisplayIDs(regionRulesContext("main", "sc", true, S::recording), selection, session),
             QList<quint32>{});
    // Contexts differing only in their pending targets differ.
    KillSwitchContext a = regionRulesContext("region", "sc", true, S::recording);
    KillSwitchContext b = a;
    b.pendingTargets.regionDisplayID = 7;
    QVERIFY(!(a == b));
  }

  void killSwitchPlacement_data() {
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<QRectF>("visible");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("inside stays") << QPointF(500, 400) << QRectF(0, 0, 1920, 1080) << QPointF(500, 400);
    QTest::newRow("past the bottom-right") << QPointF(5000, 5000) << QRectF(0, 0, 1920, 1080) << QPointF(1838, 998);
    QTest::newRow("into the top-left margin") << QPointF(-50, 3) << QRectF(1920, 0, 1920, 1080) << QPointF(1944, 24);
    QTest::newRow("100 wide centres at midX - 29") << QPointF(0, 500) << QRectF(1000, 0, 100, 1080) << QPointF(1021, 500);
    QTest::newRow("100 high centres at midY - 29") << QPointF(500, 900) << QRectF(0, 200, 1920, 100) << QPointF(500, 221);
  }
  void killSwitchPlacement() {
    QFETCH(QPointF, origin);
    QFETCH(QRectF, visible);
    QFETCH(QPointF, expected);
    QCOMPARE(RegionKillSwitchPolicy::clampedPanelOrigin(origin, visible), expected);
  }

  void killSwitchDefaultAndEdgePull() {
    QCOMPARE(RegionKillSwitchPolicy::defaultPanelOrigin(QRectF(1920, 0, 1920, 1080)), QPointF(3758, 998));
    const QRectF visible(0, 0, 1920, 1080);
    // Within 32 px of the left edge: pulled to it and rests 24 px in.
    QCOMPARE(RegionKillSwitchPolicy::edgePulledOrigin({20, 500}, {58, 58}, visible), QPointF(24, 500));
    // Far from every edge: unchanged.
    QCOMPARE(RegionKillSwitchPolicy::edgePulledOrigin({600, 500}, {58, 58}, visible), QPointF(600, 500));
  }

  void setupDialogCount() {
    MultiRegionSetupRules rules(5, true);
    QCOMPARE(rules.informativeText(),
             QStringLiteral("Enter 1–5 regions to record in parallel.\n\nEnter which region receives the microphone."));
    QCOMPARE(rules.normalizedCount(QStringLiteral("9"), false), QStringLiteral("5"));
    QCOMPARE(rules.normalizedCount(QStringLiteral("0"), false), QStringLiteral("1"));
    QCOMPARE(rules.normalizedCount(QStringLiteral("-4"), false), QStringLiteral("1"));
    QCOMPARE(rules.normalizedCount(QStringLiteral(" +03 "), false), QStringLiteral("3"));
    // Not a number: kept while typing, Continue off; leaving the field restores the last count.
    QCOMPARE(rules.normalizedCount(QStringLiteral("abc"), false), QStringLiteral("abc"));
    QVERIFY(!rules.isAnswerValid(QStringLiteral("abc"), QStringLiteral("1")));
    QVERIFY(!rules.isAnswerValid(QString(), QStringLiteral("1")));
    QCOMPARE(rules.normalizedCount(QStringLiteral("abc"), true), QStringLiteral("3"));
    QVERIFY(rules.isAnswerValid(QStringLiteral("3"), QStringLiteral("1")));
    QVERIFY(!rules.isAnswerValid(QStringLiteral("3"), QStringLiteral("4")));
  }

  void setupDialogMicrophoneFollowsTheCount() {
    MultiRegionSetupRules rules(5, true);
    rules.normalizedCount(QStringLiteral("4"), false);
    QCOMPARE(rules.refreshedMicField(QStringLiteral("1")).placeholder, QStringLiteral("1–4"));
    QCOMPARE(rules.normalizedMic(QStringLiteral("4"), false), QStringLiteral("4"));
    rules.normalizedCount(QStringLiteral("2"), false);
    const MultiRegionSetupRules::MicField mic = rules.refreshedMicField(QStringLiteral("4"));
    QCOMPARE(mic.text, QStringLiteral("2"));
    QCOMPARE(mic.placeholder, QStringLiteral("1–2"));
    QCOMPARE(rules.normalizedMic(QStringLiteral("3"), false), QStringLiteral("2"));
    QCOMPARE(rules.answer(), std::make_optional(std::make_pair(qint64(2), qint64(2))));
  }

  void setupDialogWithoutMicrophone() {
    MultiRegionSetupRules rules(5, false);
    QVERIFY(!rules.informativeText().contains(QStringLiteral("microphone")));
    rules.normalizedCount(QStringLiteral("3"), true);
    QVERIFY(rules.isAnswerValid(QStringLiteral("3"), QString()));
    QCOMPARE(rules.answer(), std::make_optional(std::make_pair(qint64(3), qint64(1))));
    MultiRegionSetupRules none(0, false);
    QVERIFY(!none.isAnswerValid(QStringLiteral("1"), QString()));
    QVERIFY(!none.answer());
  }

  void sessionPanelTexts() {
    MultiRegionSessionPanelModel model;
    model.setTotalCount(3);
    QCOMPARE(model.countText(), QStringLiteral("0 / 3"));
    QCOMPARE(model.statusText(), QStringLiteral("Region 1 of 3"));
    std::vector<RegionTarget> regions(3, RegionTarget(QUuid::createUuid(), 7, QRectF(0, 0, 300, 200)));
    model.setCommittedRegions(regions);
    QCOMPARE(model.countText(), QStringLiteral("3 / 3"));
    QCOMPARE(model.statusText(), QStringLiteral("Starting recording…"));
    QCOMPARE(MultiRegionSessionPanelModel::sizeLabel(QRectF(0, 0, 1279.6, 720.0)), QStringLiteral("1279×720"));
    QCOMPARE(MultiRegionSessionPanelModel::rowDetail(regions.front(), [](quint32) { return QStringLiteral("Display 2"); }),
             QStringLiteral("Display 2 · 300×200"));
  }

  void thumbnailFrameTimes() {
    QCOMPARE(RegionRecordingFinderThumbnail::frameTimes(60).front(), 1.0 / 60);
    QCOMPARE(RegionRecordingFinderThumbnail::frameTimes(30).front(), 1.0 / 30);
    QCOMPARE(RegionRecordingFinderThumbnail::frameTimes(1).front(), 0.5);
    QCOMPARE(RegionRecordingFinderThumbnail::frameTimes(0), (QList<double>{0.5, 0.05, 0.0}));
  }
};

QUILLORA_TEST_MAIN(RegionSelectionRulesTest)
#include "test_region_selection_rules.moc"
