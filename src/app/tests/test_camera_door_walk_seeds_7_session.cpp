// Part 7 of the fixed table of camera door walks.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds7SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds7SessionTest() : CameraDoorWalkTable({309537233u, 1180627096u, 162589309u, 1007204758u}) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds7SessionTest)
#include "test_camera_door_walk_seeds_7_session.moc"
