// Part 5 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds5SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds5SessionTest() : CameraDoorWalkTable({3259148892u, 2718364579u, 1984224574u, 2750853352u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds5SessionTest)
#include "test_camera_door_walk_seeds_5_session.moc"
