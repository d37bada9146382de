#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Extraction never lets a tool meet what the destination already holds: the tool writes into an
// empty private folder inside the destination (".quillora-extract-XXXXXX", mode 0700), and the
// entries are then placed from there. Placing walks the destination through descriptors opened
// without following links, moves an entry whole when its name is free and never replaces a folder
// or a link; a link in the destination is never followed, and an extracted link is placed as a
// link. The private folder is removed when the object goes.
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

 private:
  ArchiverExtractionStaging(QString stagingPath, int destinationFd, int stagingFd, bool createdDestination)
      : m_stagingPath(std::move(stagingPath)),
        m_destinationFd(destinationFd),
        m_stagingFd(stagingFd),
        m_createdDestination(createdDestination) {}

  QString m_stagingPath;
  int m_destinationFd = -1;
  int m_stagingFd = -1;
  bool m_createdDestination = false;
};
