#pragma once

#include <QtGlobal>

#include <functional>

class RecordingManager;
class Scheduler;

// A quit that quit protection lets through (it is off, or the quit cannot be refused) must still
// not lose what the user asked for: the recording in progress is stopped and the quit waits,
// without blocking the interface, until every file is written, at most `boundMs`; screenshots
// under way are finished (their files, history records and notices) within kStillsBoundMs; what
// the desktop still writes for a screenshot the quit stopped is waited for (to be taken away)
// within kDesktopFilesBoundMs; work the quit stopped is waited for to end (and tell so) within
// kStoppedWorkBoundMs; then the notices still on their way get kNoticesBoundMs to reach
// the desktop. Then it goes on.
namespace QuitWorkFinisher {

constexpr int kDefaultBoundMs = 10000;
// Stills and their notices together stay well inside the 3 s a session manager (or the user who
// pressed Quit) allows before it gives up on us.
constexpr int kStillsBoundMs = 2000;
constexpr int kNoticesBoundMs = 500;
// However busy the processor, the process is gone within this of the quit's asking (a signal's
// arrival, the tray's Quit): what a session manager allows before it kills us.
constexpr int kQuitExitBoundMs = 20000;
// What the end takes after the finishing lets go: the notice of stills left, and the process's
// own end (its clean-up, its threads) on a busy processor.
constexpr int kLeavingRoomMs = kNoticesBoundMs + 4000;
// A still whose work is seen to advance (a Save of a very large picture on a busy processor) is
// waited for past kStillsBoundMs as long as it goes on advancing, up to this after the quit was
// asked; one that stops advancing for kStillsBoundMs is left.
constexpr int kAdvancingStillsCeilingMs = kQuitExitBoundMs - kLeavingRoomMs;
constexpr int kPollMs = 50;
// The desktop writes its file for a screenshot request within a second or two, even one the quit
// withdrew: waited for this long from the quit's asking, within the ceiling.
constexpr int kDesktopFilesBoundMs = 8000;
static_assert(kDesktopFilesBoundMs <= kAdvancingStillsCeilingMs);
// Work the quit stopped (an archive operation no window showed) ends within moments: its tool
// told to stop, its working files removed; waited for this long from the quit's asking, so that
// its notice can say how it ended.
constexpr int kStoppedWorkBoundMs = 2000;

// What else a quit waits for, besides the recordings; empty members count as finished.
struct OtherWork {
  std::function<int()> stillsInProgress;
  std::function<int()> noticesInFlight;
  // Changes while the stills' work advances; empty: their bound is fixed.
  std::function<quint64()> stillsProgress;
  // How many of them have failed so far (they were told by their own notices); empty: none.
  std::function<int()> stillsFailed;
  // The quit lets go of `count` stills still under way: they will not be written, and the user is
  // told so here (a notice the quit then waits for like the others); empty: nothing is said.
  std::function<void(int count)> stillsLeft;
  // How long before the finishing began the quit was asked for (a signal waits for the event
  // loop, and for what the quit does first): the ceiling counts from the asking.
  qint64 askedMsAgo = 0;
  // Screenshot requests the desktop may still write a file for (asked and not over: one a still
  // the quit stopped had made, or a picker's), which is then taken away; empty: none.
  std::function<int()> desktopFilesOwed;
  // Work the quit stopped that has not ended yet (and so not told how it ended); empty: none.
  std::function<int()> stoppedWorkEnding;
};

// A recording runs, is stopping, or a file of one is still being written.
bool hasUnfinishedWork(const RecordingManager& recording);
// Calls `done` exactly once: at once when nothing is unfinished, else when the work has ended
// or its bound has passed.
void finishThen(RecordingManager& recording, Scheduler& scheduler, std::function<void()> done,
                int boundMs = kDefaultBoundMs, OtherWork other = {});

}  // namespace QuitWorkFinisher
