#pragma once

#include "archiver/engine/archiver_staging_registry.h"

#include <QString>
#include <memory>

// A new archive is never written under the user's name while the tool works: the tool writes into
// a private folder ".<name>.quillora-partial-XXXXXX" (mode 0700) beside the target, so zip and
// 7-Zip never add into an archive that is already there, and only on success the archive (or its
// numbered volumes, together) takes the target's name without replacing anything; when that name
// is taken by then, the first free "name 2.ext", "name 3.ext", ... The private folder and whatever
// is left in it go with the object, so a failed or cancelled run leaves nothing behind (and a
// killed one nothing that the next sweep does not remove: the folder is recorded while it exists).
class ArchiverCreationTarget {
 public:
  // Null with `error` set when the target's folder is missing or the private folder cannot be made.
  static std::unique_ptr<ArchiverCreationTarget> prepare(const QString& destination, QString* error);
  ~ArchiverCreationTarget();
  ArchiverCreationTarget(const ArchiverCreationTarget&) = delete;
  ArchiverCreationTarget& operator=(const ArchiverCreationTarget&) = delete;

  // Where the tool writes the archive (its volumes get ".001", ".002", ... after it).
  QString partialArchivePath() const;
  // True when the tool wrote numbered volumes and no single archive.
  bool wroteVolumes() const;
  // The written archive as a tool can open it: the single file, or the first volume.
  QString writtenArchivePath() const;
  // Moves the archive (or all its volumes) to the target's name or the first free one; gives the
  // path used (for volumes, the set's name without ".001"), or empty with `error` set.
  QString place(QString* error);

 private:
  ArchiverCreationTarget(QString folder, QString partialFolder, QString name)
      : m_folder(std::move(folder)), m_partialFolder(std::move(partialFolder)), m_name(std::move(name)) {}

  QString m_folder;         // where the archive goes
  QString m_partialFolder;  // the private folder beside it
  QString m_name;           // the archive's file name
  std::unique_ptr<ArchiverStagingRegistry::Record> m_record;  // for a sweep, should we be killed
};

// "name 2.ext" for ("name.ext", 2); compound archive endings stay whole ("b 2.tar.gz").
QString archiverNumberedName(const QString& fileName, int number);
