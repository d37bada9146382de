// Part of the fixed table of camera door walks (five tests, so that they run side by side):
// each row is one walk, replayed alone with QUILLORA_DOOR_WALK_SEED=<seed>.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_door_walk.h"
#include "platform/testing/test_environment.h"

#include <QtTest>

class CameraDoorWalkSeeds1SessionTest : public QObject {
  Q_OBJECT
  CameraDoorWalking::CameraDoorWalk m_walk;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_walk.setUp();
  }
  void cleanupTestCase() { m_walk.tearDown(); }

  // The first three: walks that once left a camera filming for a recording that wrote none of it.

  void theRuleHoldsAfterEveryStep_data() {
    QTest::addColumn<quint32>("seed");
    QTest::newRow("619396446") << 619396446u;
    QTest::newRow("260848924") << 260848924u;
    QTest::newRow("2046355791") << 2046355791u;
    QTest::newRow("2938841252") << 2938841252u;
  }
  void theRuleHoldsAfterEveryStep() {
    QFETCH(quint32, seed);
    const QString broken = m_walk.walk(seed, CameraDoorWalking::tableWalkSteps());
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
  }
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds1SessionTest)
#include "test_camera_door_walk_seeds_1_session.moc"
