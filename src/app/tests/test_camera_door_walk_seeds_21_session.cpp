// Part 21 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds21SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds21SessionTest() : CameraDoorWalkTable({39413968u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds21SessionTest)
#include "test_camera_door_walk_seeds_21_session.moc"
