// Part 9 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds9SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds9SessionTest() : CameraDoorWalkTable({4074666020u, 1075225804u, 1536914358u, 39413968u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds9SessionTest)
#include "test_camera_door_walk_seeds_9_session.moc"
