// Part 6 of the fixed table of camera door walks.
// The long walks of the table: 600 steps, one a test (QtTest's time limit is for all the rows
// of a test together), with a camera chosen or switched while a recording starts or runs among
// their doors.
#include "platform/testing/test_registry.h"

#include "app/tests/fixtures/camera_door_walk_table.h"

class CameraDoorWalkSeeds6SessionTest : public CameraDoorWalkTable {
  Q_OBJECT
 public:
  CameraDoorWalkSeeds6SessionTest() : CameraDoorWalkTable({2673103180u}, CameraDoorWalking::longTableWalkSteps()) {}
};

QUILLORA_TEST_MAIN(CameraDoorWalkSeeds6SessionTest)
#include "test_camera_door_walk_seeds_6_session.moc"
