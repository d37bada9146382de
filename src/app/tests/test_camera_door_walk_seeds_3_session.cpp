// Part 3 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds3SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds3SessionTest() : CameraDoorWalkTable({3588777037u, 439848806u, 259267726u, 1797242380u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds3SessionTest)
#include "test_camera_door_walk_seeds_3_session.moc"
