#pragma once

#include <QSet>
#include <QString>

// Remembers which outputs of a run were already there before it started, so that a cancelled or
// failed run takes away only what it made itself: a new archive (and its numbered volumes) or a
// new destination folder. Anything that existed before is never touched.
class ArchiverPartialOutput {
 public:
  // An archive file about to be written; its volumes are "<path>.001", "<path>.002" and so on.
  static ArchiverPartialOutput forArchive(const QString& archivePath);
  // A destination folder; `created` says whether the run has just made it.
  static ArchiverPartialOutput forFolder(const QString& folderPath, bool created);

  // Removes what the run made; safe to call when it made nothing.
  void discard() const;

 private:
  QString m_path;
  bool m_isFolder = false;
  bool m_existedBefore = true;
  QSet<QString> m_volumesBefore;
};
