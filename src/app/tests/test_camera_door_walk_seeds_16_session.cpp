// Part 16 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds16SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds16SessionTest() : CameraDoorWalkTable({889754683u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds16SessionTest)
#include "test_camera_door_walk_seeds_16_session.moc"
