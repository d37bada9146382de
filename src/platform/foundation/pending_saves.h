#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// Saves the user pressed that are still being rendered or written (the markup editor's Save):
// each holds a token from the press until its file is written or has failed. A quit lets them
// finish, within the same bound as screenshots under way; the window they came from may have
// closed meanwhile. Any thread.
namespace PendingSaves {

using Token = std::shared_ptr<const void>;

Token begin();
int count();

// A save held by a question to the user (what a save in place would lose): it counts as pending,
// and a quit cannot wait for an answer, so it answers for the user with `settle`, which starts the
// save's own writing (holding a token of its own) before it lets this token go. Main thread.
Token awaitingAnswer(std::function<void()> settle);
// Settles every save awaiting an answer; a quit calls it when it begins, before it waits for the
// saves. From then on quitUnderWay() is true: a save that fails is told by a notice, the window
// it came from going with the application. Main thread.
void settleForQuit();
bool quitUnderWay();
// A save that could not be written; the quit says how many did not, rather than that they were saved.
void noteFailed();
int failedCount();

// Marks the calling thread, for the guard's lifetime, as doing a pending save's work (its render,
// its encoding and writing): a large picture can take longer than a quit's bound for screenshots,
// and a quit tells a save that advances from one that is stuck by what its threads do.
class WorkingHere {
 public:
  WorkingHere();
  ~WorkingHere();
  WorkingHere(const WorkingHere&) = delete;
  WorkingHere& operator=(const WorkingHere&) = delete;

 private:
  quint64 m_id = 0;
};

// Marks, for the guard's lifetime, the outside process `runningPid` names (0: none at the moment)
// as doing a pending save's or a still's work: an encoder run as a program of its own works in
// its own processor time and writes, which count as progress as a marked thread's do. Any thread.
class OutsideWorker {
 public:
  explicit OutsideWorker(std::function<qint64()> runningPid);
  ~OutsideWorker();
  OutsideWorker(const OutsideWorker&) = delete;
  OutsideWorker& operator=(const OutsideWorker&) = delete;

 private:
  quint64 m_id = 0;
};

// Marks, for the guard's lifetime, the threads this process starts from now on as doing the
// calling thread's save work: a library that encodes in threads of its own (libheif's HEVC
// encoder) leaves the thread that called it waiting, and its work is seen in those threads'
// processor time and writes. Any thread.
class HelperThreads {
 public:
  HelperThreads();
  ~HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

 private:
  quint64 m_id = 0;
};

// The quit has let go of the work still under way and the process leaves: a still or save
// finishing after this is not published (a file nobody would list), its staging file removed.
void leaveUnfinished();
bool leavingUnfinished();

// A file of a still that a quit letting go of it must not leave behind: one already in place
// whose history record is made only later, with the rest of its set (each display of an
// all-displays capture), or a hidden staging file an encoder is still filling. Until the token
// goes, the quit's letting go removes it (the user is told the screenshot was not saved). Null,
// and the file already removed, once the quit has let go. Any thread.
Token removedIfLetGo(const QString& path);

// Runs `work` on the saves' own threads, marked working (above). They are not the shared pool's:
// the toolkit's end waits for every task of that pool, and a Save the quit has given up on (its
// encoder stopped, its disk hung) would keep the process from ever leaving. Any thread.
void start(std::function<void()> work);
// The same threads, the work not marked working: a still, whose encoders are watched where they
// run (an outside program, libheif's threads). Any thread.
void startUnmarked(std::function<void()> work);

// Changes whenever a thread marked working does work (writes bytes, or spends more processor
// time than looking now and then at something outside that does nothing), or finishes its part:
// compared between two moments, it says whether the saves advanced. Any thread.
quint64 progress();

}  // namespace PendingSaves
