// Part 20 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds20SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds20SessionTest() : CameraDoorWalkTable({1536914358u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds20SessionTest)
#include "test_camera_door_walk_seeds_20_session.moc"
