#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Our private working folders in the user's folders (".quillora-extract-XXXXXX" while an archive
// is extracted, ".<name>.quillora-partial-XXXXXX" while one is written) are removed by the run
// that made them; a run that was killed cannot. Each run therefore records its folder here for as
// long as it lives: a small file under our data folder, locked by the running process (the lock
// goes with the process, however it ends). A sweep removes every recorded folder whose run is
// gone, and the folders of ours it finds in the usual places that no running process records.
namespace ArchiverStagingRegistry {

// A recorded folder; the record goes with the object (the folder itself is its owner's to remove).
class Record {
 public:
  ~Record();
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

 private:
  friend std::unique_ptr<Record> record(const QString&);
  Record(QString file, int fd) : m_file(std::move(file)), m_fd(fd) {}
  QString m_file;
  int m_fd = -1;
};

// Records `folder` (an absolute path) for the life of the returned object; null when the record
// cannot be written (the run goes on: only a later sweep is affected).
std::unique_ptr<Record> record(const QString& folder);

// True when `name` is the name of one of our private working folders.
bool isWorkingFolderName(const QString& name);

// The places swept besides the recorded folders: Downloads, Desktop, Documents and home.
QStringList usualFolders();

// Removes every recorded folder whose run has ended, and every working folder directly inside
// `alsoLookIn` that no live run records and in which nothing has changed for `graceSeconds` (a
// run that is only now recording its folder keeps it). Links are never followed; only folders of ours,
// owned by this user, are removed. Gives how many folders were removed. Blocks: a worker thread.
int sweep(const QStringList& alsoLookIn = usualFolders(), int graceSeconds = 60);

// Where the records live ($XDG_DATA_HOME/QuilloraArchiver/Working).
QString recordsFolder();

}  // namespace ArchiverStagingRegistry
