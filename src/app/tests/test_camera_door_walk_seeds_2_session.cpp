// Part 2 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds2SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds2SessionTest() : CameraDoorWalkTable({4055227996u, 4275599300u, 946998725u, 4013050808u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds2SessionTest)
#include "test_camera_door_walk_seeds_2_session.moc"
