// Part 10 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds10SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds10SessionTest() : CameraDoorWalkTable({3375256988u, 2410126968u, 3725495025u, 3592551522u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds10SessionTest)
#include "test_camera_door_walk_seeds_10_session.moc"
