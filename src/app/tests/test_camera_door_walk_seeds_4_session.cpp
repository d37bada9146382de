// Part 4 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds4SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds4SessionTest() : CameraDoorWalkTable({2420955706u, 3311207645u, 4074475769u, 1415245530u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds4SessionTest)
#include "test_camera_door_walk_seeds_4_session.moc"
