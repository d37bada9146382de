// Part of the fixed table of camera door walks (five tests, so that they run side by side):
// each row is one walk, replayed alone with QUILLORA_DOOR_WALK_SEED=<seed>.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_door_walk.h"
#include "platform/testing/test_environment.h"

#include <QtTest>

class CameraDoorWalkSeeds2SessionTest : public QObject {
  Q_OBJECT
  CameraDoorWalking::CameraDoorWalk m_walk;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_walk.setUp();
  }
  void cleanupTestCase() { m_walk.tearDown(); }

  void theRuleHoldsAfterEveryStep_data() {
    QTest::addColumn<quint32>("seed");
    QTest::newRow("4055227996") << 4055227996u;
    QTest::newRow("4275599300") << 4275599300u;
    QTest::newRow("946998725") << 946998725u;
    QTest::newRow("4013050808") << 4013050808u;
  }
  void theRuleHoldsAfterEveryStep() {
    QFETCH(quint32, seed);
    const QString broken = m_walk.walk(seed, CameraDoorWalking::tableWalkSteps());
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
  }
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds2SessionTest)
#include "test_camera_door_walk_seeds_2_session.moc"
