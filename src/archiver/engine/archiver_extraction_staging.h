#pragma once

#include "archiver/engine/archiver_staging_registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Extraction never lets a tool meet what the destination already holds: the tool writes into an
// empty private folder inside the destination (".quillora-extract-XXXXXX", mode 0700), and the
// entries are then placed from there. Placing walks the destination through descriptors opened
// without following links, moves an entry whole when its name is free and never replaces a folder
// or a link; a link in the destination is never followed, and an extracted link is placed as a
// link. Nothing reaches the destination unless place() is called, which the coordinator does
// only once the tool has finished successfully: a cancelled or failed run leaves the destination
// as it was. The private folder is removed when the object goes, and recorded while it exists
// (ArchiverStagingRegistry), so a run that is killed leaves nothing a later sweep would not find.
class ArchiverExtractionStaging {
 public:
  struct Placement {
    int placed = 0;       // entries moved into the destination (a whole folder counts once)
    QStringList kept;     // existing entries left as they were, relative to the destination
    QStringList failed;   // entries that could not be placed, with the reason
  };

  // Makes the destination (with missing parents) and the private folder in it; null with
  // `error` set when either cannot be made.
  static std::unique_ptr<ArchiverExtractionStaging> prepare(const QString& destination, QString* error);
  ~ArchiverExtractionStaging();
  ArchiverExtractionStaging(const ArchiverExtractionStaging&) = delete;
  ArchiverExtractionStaging& operator=(const ArchiverExtractionStaging&) = delete;

  QString stagingPath() const { return m_stagingPath; }
  // True when the destination did not exist before prepare().
  bool createdDestination() const { return m_createdDestination; }
  // Moves everything extracted into the destination. With `replaceExistingFiles` an extracted
  // file or link takes the place of an existing regular file; otherwise existing entries stay.
  Placement place(bool replaceExistingFiles);

  // Removes what the tool left at `relativePath` inside the private folder (a folder with all it
  // holds), reached through no link; true when nothing is there any more.
  bool removeEntry(const QString& relativePath);
  // Whether an entry (of any kind) is at `relativePath` inside the private folder.
  bool holds(const QString& relativePath) const;
  // Whether the tool left anything at all.
  bool isEmpty() const;
  // Whether the destination and the private folder are still where they were made: someone may
  // remove the destination (or the private folder in it) while a tool writes, and a tool writing
  // into a folder that is gone can still end well, with nothing to show for it.
  enum class Whereabouts { inPlace, destinationGone, stagingGone };
  Whereabouts whereabouts() const;
  // The destination as the user chose it.
  QString destinationPath() const { return m_destinationPath; }
  // Points the links a tool made with their absolute targets rooted in the private folder (as
  // 7-Zip does) back at the targets as archived; gives how many were mended.
  int repairLinksIntoItself();
  // The target of the link a tool wrote at `relativePath` for an archived link of
  // `targetBytes` bytes: 7zz writes it as a file of the target ("-snl-"), p7zip's 7z as a link,
  // an absolute target rooted in the private folder. None where neither is there.
  std::optional<QByteArray> linkTargetAsWritten(const QString& relativePath, qint64 targetBytes) const;

 private:
  ArchiverExtractionStaging(QString destinationPath, QString stagingPath, int destinationFd, int stagingFd,
                            bool createdDestination)
      : m_destinationPath(std::move(destinationPath)),
        m_stagingPath(std::move(stagingPath)),
        m_destinationFd(destinationFd),
        m_stagingFd(stagingFd),
        m_createdDestination(createdDestination) {}

  QString m_destinationPath;
  QString m_stagingPath;
  std::unique_ptr<ArchiverStagingRegistry::Record> m_record;
  int m_destinationFd = -1;
  int m_stagingFd = -1;
  bool m_createdDestination = false;
};
