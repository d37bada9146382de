#include "platform/testing/test_registry.h"
#include "capture/screenshot/display_layout_analyzer.h"
#include "platform/testing/log_capture.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(ScreenDescription)

namespace {

ScreenDescription screen(std::optional<quint32> id, QRectF frame, qreal scale = 1.0, QString name = {}) {
  ScreenDescription s;
  s.displayID = id;
  s.frame = frame;
  s.scale = scale;
  s.name = name;
  return s;
}

QList<quint32> idsOf(const QList<DisplayInfo>& displays) {
  QList<quint32> ids;
  for (const DisplayInfo& d : displays) ids << d.displayID;
  return ids;
}

}  // namespace

class TestDisplayLayoutAnalyzer : public QObject {
  Q_OBJECT

 private slots:
  // Names come from the y-up form of the frame, as the rules were written: the main display's
  // lower-left corner is the origin.
  void namesEachDisplay_data() {
    QTest::addColumn<QList<ScreenDescription>>("screens");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    const ScreenDescription main1080 = screen(1, {0, 0, 1920, 1080});
    QTest::newRow("single main") << QList<ScreenDescription>{main1080} << 0 << QStringLiteral("Main Display 1920×1080");
    QTest::newRow("main retina")
        << QList<ScreenDescription>{screen(1, {0, 0, 1512, 982}, 2.0)} << 0 << QStringLiteral("Main Display 1512×982 Retina");
    QTest::newRow("right of main, same band")
        << QList<ScreenDescription>{main1080, screen(2, {1920, 0, 1920, 1080})} << 1
        << QStringLiteral("External Display (Top-Right) 1920×1080");
    QTest::newRow("below main is lower in y-up")
        << QList<ScreenDescription>{main1080, screen(2, {1920, 1080, 1920, 1080})} << 1
        << QStringLiteral("External Display (Top-Right) 1920×1080");
    QTest::newRow("well above main")
        << QList<ScreenDescription>{main1080, screen(2, {400, -1600, 1000, 1000})} << 1
        << QStringLiteral("Secondary Display (Bottom-Left) 1000×1000");
    QTest::newRow("centre exactly at x 1000")
        << QList<ScreenDescription>{main1080, screen(2, {500, 1080, 1000, 700})} << 1
        << QStringLiteral("Secondary Display (Center) 1000×700");
    QTest::newRow("1440x900 at scale 1 is secondary")
        << QList<ScreenDescription>{main1080, screen(2, {-1440, 0, 1440, 900})} << 1
        << QStringLiteral("Secondary Display (Top-Left) 1440×900");
    QTest::newRow("1440x900 at scale 2 is external")
        << QList<ScreenDescription>{main1080, screen(2, {-1440, 0, 1440, 900}, 2.0)} << 1
        << QStringLiteral("External Display (Top-Left) 1440×900 Retina");
    QTest::newRow("fractional size cut toward zero")
        << QList<ScreenDescription>{screen(1, {0, 0, 1366.7, 768.9})} << 0 << QStringLiteral("Main Display 1366×768");
  }
  void namesEachDisplay() {
    QFETCH(QList<ScreenDescription>, screens);
    QFETCH(int, index);
    QFETCH(QString, expected);
    const std::optional<DisplayInfo> info = DisplayInfo::makeFromScreen(screens, index);
    QVERIFY(info);
    QCOMPARE(info->intelligentName, expected);
  }

  void screensWithoutIdentifierAreLeftOutAndIdsDecideEquality() {
    const QList<ScreenDescription> screens{screen(7, {0, 0, 800, 600}), screen(std::nullopt, {800, 0, 800, 600}),
                                           screen(7, {1600, 0, 800, 600})};
    DisplayLayoutAnalyzer analyzer([&] { return screens; }, false);
    QCOMPARE(analyzer.availableDisplays().size(), 2);
    QSet<DisplayInfo> set(analyzer.availableDisplays().begin(), analyzer.availableDisplays().end());
    QCOMPARE(set.size(), 1);
    QCOMPARE(analyzer.currentArrangement()->totalBounds, QRectF(0, 0, 2400, 600));
    QCOMPARE(analyzer.currentArrangement()->mainDisplay->bounds, QRectF(0, 0, 800, 600));
  }

  // Main display first, then the display whose lower edge is lower on the desk, then leftmost.
  void capturesInLayoutOrder() {
    const QList<ScreenDescription> screens{screen(30, {0, -1117 - 900, 1440, 900}),  // above the main display
                                           screen(20, {0, 1080, 1920, 1080}),         // below it
                                           screen(10, {0, 0, 1920, 1080}),            // main
                                           screen(40, {-1920, 1080, 1920, 1080})};    // below, further left
    DisplayLayoutAnalyzer analyzer([&] { return screens; }, false);
    QCOMPARE(idsOf(analyzer.allDisplays()), (QList<quint32>{30, 20, 10, 40}));
    QCOMPARE(idsOf(analyzer.orderedDisplays()), (QList<quint32>{10, 40, 20, 30}));
    QCOMPARE(idsOf(analyzer.displaysByPosition()), (QList<quint32>{40, 20, 10, 30}));
  }

  void publishesOnlyWhenTheSetOfDisplaysChanges() {
    QList<ScreenDescription> screens{screen(1, {0, 0, 1920, 1080}), screen(2, {1920, 0, 1920, 1080})};
    DisplayLayoutAnalyzer analyzer([&] { return screens; }, false);
    QSignalSpy changed(&analyzer, &DisplayLayoutAnalyzer::displaysChanged);
    LogCapture log;

    screens[1].frame = QRectF(1920, 0, 2560, 1440);  // a resolution change
    analyzer.screenParametersDidChange();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(analyzer.availableDisplays()[1].bounds, QRectF(1920, 0, 1920, 1080));
    QVERIFY(log.hasLine(QStringLiteral("🖥️ Display configuration changed, refreshing layout")));

    screens.removeLast();  // unplugged
    analyzer.screenParametersDidChange();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(idsOf(analyzer.orderedDisplays()), QList<quint32>{1});
    QCOMPARE(analyzer.currentArrangement()->displays.size(), 1);
  }

  void ensureLayoutReadyRetriesAnEmptyListOnce() {
    int calls = 0;
    DisplayLayoutAnalyzer analyzer(
        [&] {
          ++calls;
          return calls < 3 ? QList<ScreenDescription>{} : QList<ScreenDescription>{screen(5, {0, 0, 100, 100})};
        },
        false);
    analyzer.ensureLayoutReadyForSession();
    QCOMPARE(calls, 3);
    QCOMPARE(idsOf(analyzer.orderedDisplays()), QList<quint32>{5});
    analyzer.ensureLayoutReadyForSession();
    QCOMPARE(calls, 3);
  }
};

QUILLORA_TEST_MAIN(TestDisplayLayoutAnalyzer)
#include "test_display_layout_analyzer.moc"
