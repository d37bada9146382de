#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "recording/overlays/recording_overlay_position_store.h"

#include <QTest>
#include <memory>

namespace {

// A laptop screen in Qt's space: 1440 × 900 with a 25-px panel at the top.
OverlayScreenLayout laptopScreen() {
  OverlayScreenLayout layout;
  layout.screens = {{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}};
  layout.mainIndex = 0;
  return layout;
}

}  // namespace

class RecordingOverlayPositionStoreTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserDefaults> m_defaults;
  std::unique_ptr<RecordingOverlayPositionStore> m_store;

 private slots:
  void init() {
    m_defaults = UserDefaults::makeScratch();
    m_store = std::make_unique<RecordingOverlayPositionStore>(*m_defaults, laptopScreen);
  }

  void placementAndRestore() {
    QVERIFY(!m_store->savedOrigin());
    QCOMPARE(*m_store->defaultOrigin(QSizeF(300, 200)), QPointF(1120, 45));
    // A far-away saved origin comes back inside the visible frame, flush with its far edges.
    m_store->saveOrigin(QPointF(5000, 5000));
    QCOMPARE(*m_store->savedOrigin(), QPointF(5000, 5000));
    QCOMPARE(m_store->clampedOrigin(*m_store->savedOrigin(), QSizeF(300, 200)), QPointF(1140, 700));
    QCOMPARE(m_store->clampedOrigin(QPointF(-50, 0), QSizeF(300, 200)), QPointF(0, 25));
    m_defaults->remove(QString::fromLatin1(RecordingOverlayPositionStore::kOriginXKey));
    QVERIFY(!m_store->savedOrigin());
  }

  void userMoves_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("buttonDown");
    QTest::addColumn<QPointF>("movedTo");  // the frame's own origin: not moved
    QTest::addColumn<QPointF>("saved");
    QTest::newRow("near the left edge: flush, y kept")
        << QRectF(20, 400, 300, 200) << true << QPointF(0, 400) << QPointF(0, 400);
    QTest::newRow("10 px from top and right: pulled to both")
        << QRectF(1130, 35, 300, 200) << true << QPointF(1140, 25) << QPointF(1140, 25);
    QTest::newRow("far from every edge: stays") << QRectF(500, 300, 300, 200) << true << QPointF(500, 300)
                                               << QPointF(500, 300);
    QTest::newRow("partly off screen beyond the threshold: clamped")
        << QRectF(1400, 300, 300, 200) << true << QPointF(1140, 300) << QPointF(1140, 300);
    QTest::newRow("moved by the system: saved clamped, not moved")
        << QRectF(1400, 300, 300, 200) << false << QPointF(1400, 300) << QPointF(1140, 300);
  }
  void userMoves() {
    QFETCH(QRectF, frame);
    QFETCH(bool, buttonDown);
    QFETCH(QPointF, movedTo);
    QFETCH(QPointF, saved);
    const std::optional<QPointF> target = m_store->windowMoved(frame, buttonDown);
    QCOMPARE(target.value_or(frame.topLeft()), movedTo);
    QCOMPARE(*m_store->savedOrigin(), saved);
  }

  void programmaticMovesAndNoScreens() {
    m_store->isApplyingProgrammaticMove = true;
    QVERIFY(!m_store->windowMoved(QRectF(20, 400, 300, 200), true));
    QVERIFY(!m_store->savedOrigin());
    m_store->isApplyingProgrammaticMove = false;

    RecordingOverlayPositionStore bare(*m_defaults, [] { return OverlayScreenLayout(); });
    QVERIFY(!bare.defaultOrigin(QSizeF(300, 200)));
    QCOMPARE(bare.clampedOrigin(QPointF(5000, 5000), QSizeF(300, 200)), QPointF(5000, 5000));
    QVERIFY(!bare.pullToEdgeOrClamp(QRectF(20, 20, 300, 200)));
    QVERIFY(!bare.savedOrigin());
  }
};

QUILLORA_TEST_MAIN(RecordingOverlayPositionStoreTest)
#include "test_recording_overlay_position_store.moc"
