// Part 1 of the fixed table of camera door walks.
// The first three: walks that once left a camera filming for a recording that wrote none of it.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds1SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds1SessionTest() : CameraDoorWalkTable({619396446u, 260848924u, 2046355791u, 2938841252u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds1SessionTest)
#include "test_camera_door_walk_seeds_1_session.moc"
