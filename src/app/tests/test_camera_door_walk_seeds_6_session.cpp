// Part 6 of the fixed table of camera door walks.
// Walks with a camera chosen or switched while a recording starts or runs among their doors;
// QUILLORA_DOOR_WALK_STEPS=600 walks them long.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds6SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds6SessionTest() : CameraDoorWalkTable({2673103180u, 1514885337u, 2862111896u, 2048109145u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds6SessionTest)
#include "test_camera_door_walk_seeds_6_session.moc"
