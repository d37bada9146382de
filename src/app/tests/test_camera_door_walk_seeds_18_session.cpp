// Part 18 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds18SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds18SessionTest() : CameraDoorWalkTable({4074666020u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds18SessionTest)
#include "test_camera_door_walk_seeds_18_session.moc"
