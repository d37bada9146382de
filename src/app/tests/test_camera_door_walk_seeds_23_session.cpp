// Part 23 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds23SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds23SessionTest() : CameraDoorWalkTable({2410126968u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds23SessionTest)
#include "test_camera_door_walk_seeds_23_session.moc"
