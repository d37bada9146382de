// One camera door walk, 300 steps of seed 4 by default: QUILLORA_DOOR_WALK_SEED (a number, or
// "random") and QUILLORA_DOOR_WALK_STEPS replay, vary or lengthen it.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_door_walk.h"
#include "platform/testing/test_environment.h"

#include <QRandomGenerator>
#include <QtTest>

class CameraDoorWalkSessionTest : public QObject {
  Q_OBJECT
  CameraDoorWalking::CameraDoorWalk m_walk;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_walk.setUp();
  }
  void cleanupTestCase() { m_walk.tearDown(); }

  void theRuleHoldsAfterEveryStep() {
    // A fixed walk by default, so that the suite's verdict is the code's and not the draw's;
    // QUILLORA_DOOR_WALK_SEED=random explores new walks.
    bool ok = false;
    const QByteArray asked = qgetenv("QUILLORA_DOOR_WALK_SEED");
    const quint32 seed = asked.toUInt(&ok);
    const quint32 used = asked == "random" ? QRandomGenerator::global()->generate() : ok ? seed : 4u;
    const QString broken = m_walk.walk(used, CameraDoorWalking::walkSteps(300));
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
  }
};

QUILLORA_TEST_MAIN(CameraDoorWalkSessionTest)
#include "test_camera_door_walk_session.moc"
