// Part 8 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds8SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds8SessionTest() : CameraDoorWalkTable({748154520u, 1993475810u, 889754683u, 729295613u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds8SessionTest)
#include "test_camera_door_walk_seeds_8_session.moc"
