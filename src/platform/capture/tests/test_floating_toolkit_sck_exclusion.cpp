#include "platform/testing/test_registry.h"
#include "platform/capture/floating_toolkit_sck_exclusion.h"
#include "platform/testing/log_capture.h"

#include <QTest>

namespace {

ShareableContent contentWithWindows(const QList<quint32>& ids) {
  ShareableContent content;
  for (quint32 id : ids) {
    ShareableWindow window;
    window.windowID = id;
    window.isOnScreen = true;
    content.windows.append(window);
  }
  return content;
}

QList<quint32> idsOf(const QList<ShareableWindow>& windows) {
  QList<quint32> ids;
  for (const ShareableWindow& window : windows) ids << window.windowID;
  return ids;
}

}  // namespace

class FloatingToolkitSCKExclusionTest : public QObject {
  Q_OBJECT
 private slots:
  void noContentGivesNothingAndSaysNothing() {
    CaptureExclusionRegistry registry;
    registry.registerWindow(7, CaptureExclusionKind::panel);
    LogCapture log;
    QVERIFY(FloatingToolkitSCKExclusion::excludedWindows(std::nullopt, registry).isEmpty());
    QVERIFY(!log.contains(QStringLiteral("FloatingToolkitSCKExclusion")));
  }

  // Kinds in a fixed order whatever the registration order; each window in the content's order,
  // a window listed twice in the content matched twice.
  void ordersByKindThenContent() {
    CaptureExclusionRegistry registry;
    registry.registerWindow(50, CaptureExclusionKind::other);
    registry.registerWindow(40, CaptureExclusionKind::killSwitch);
    registry.registerWindow(31, CaptureExclusionKind::magnifier);
    registry.registerWindow(30, CaptureExclusionKind::magnifier);
    registry.registerWindow(20, CaptureExclusionKind::speech);
    registry.registerWindow(10, CaptureExclusionKind::panel);
    const ShareableContent content = contentWithWindows({99, 50, 40, 30, 31, 20, 10, 30});
    LogCapture log;
    QCOMPARE(idsOf(FloatingToolkitSCKExclusion::excludedWindows(content, registry)),
             (QList<quint32>{10, 20, 31, 30, 30, 40, 50}));
    QVERIFY(!log.contains(QStringLiteral("FloatingToolkitSCKExclusion")));
  }

  void missingWindowsAreReportedEachCallExceptOthers_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("panel") << int(CaptureExclusionKind::panel)
                           << "🧰 FloatingToolkitSCKExclusion: panel on screen but no SCWindow match (windowNumber=77) — "
                              "capture may include toolkit";
    QTest::newRow("speech") << int(CaptureExclusionKind::speech)
                            << "🧰 FloatingToolkitSCKExclusion: Text to Speech window on screen but no SCWindow match "
                               "(windowNumber=77)";
    QTest::newRow("magnifier") << int(CaptureExclusionKind::magnifier)
                               << "🧰 FloatingToolkitSCKExclusion: Magnifier overlay visible but no SCWindow match "
                                  "(windowNumber=77)";
    QTest::newRow("kill switch") << int(CaptureExclusionKind::killSwitch)
                                 << "🛑 FloatingToolkitSCKExclusion: Kill switch visible but no SCWindow match "
                                    "(windowNumber=77)";
    QTest::newRow("other: silent") << int(CaptureExclusionKind::other) << "";
  }
  void missingWindowsAreReportedEachCallExceptOthers() {
    QFETCH(int, kind);
    QFETCH(QString, line);
    CaptureExclusionRegistry registry;
    registry.registerWindow(77, CaptureExclusionKind(kind));
    const ShareableContent content = contentWithWindows({1, 2});
    LogCapture log;
    QVERIFY(FloatingToolkitSCKExclusion::excludedWindows(content, registry).isEmpty());
    QVERIFY(FloatingToolkitSCKExclusion::excludedWindows(content, registry).isEmpty());
    if (line.isEmpty()) {
      QVERIFY(!log.contains(QStringLiteral("FloatingToolkitSCKExclusion")));
    } else {
      QCOMPARE(log.count(line), 2);
    }
  }

  void registeringNumbers() {
    CaptureExclusionRegistry registry;
    int changes = 0;
    registry.addObserver([&changes] { ++changes; });
    FloatingToolkitSCKExclusion::registerWindowNumber(0, registry);
    FloatingToolkitSCKExclusion::registerWindowNumber(-1, registry);
    FloatingToolkitSCKExclusion::registerWindowNumber(qint64(1) << 40, registry);
    QVERIFY(registry.isEmpty());
    FloatingToolkitSCKExclusion::registerWindowNumber(5, registry);
    FloatingToolkitSCKExclusion::registerWindowNumber(5, registry);
    FloatingToolkitSCKExclusion::registerWindowNumber(6, registry);
    QCOMPARE(registry.windows(), (QList<quint32>{5, 6}));
    FloatingToolkitSCKExclusion::unregisterWindowNumber(9, registry);
    FloatingToolkitSCKExclusion::unregisterWindowNumber(-5, registry);
    FloatingToolkitSCKExclusion::unregisterWindowNumber(5, registry);
    QCOMPARE(registry.windows(), (QList<quint32>{6}));
    QCOMPARE(changes, 3);  // two registrations and one removal; repeats and misses change nothing
  }
};

QUILLORA_TEST_MAIN(FloatingToolkitSCKExclusionTest)
#include "test_floating_toolkit_sck_exclusion.moc"
