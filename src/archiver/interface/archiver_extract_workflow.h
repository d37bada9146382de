#pragma once

#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/interface/archiver_view_state.h"
#include "archiver/interface/archiver_workflow_base.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class ExtractSession;

// Drives the archiver's extract mode: opening one archive and inspecting it, the password retry,
// the options and review steps, extracting it wholly or by members, extracting several archives
// in one operation, joining the parts of a split archive, progress, cancellation, and what follows
// a success (the optional move to the Trash, the sound, the reveal, the history record, the
// success message and its return to the empty drop zone after 2 seconds). The operation
// machinery is the base's, shared with the create side. Interface thread only.
class ArchiverExtractWorkflow : public ArchiverWorkflowBase {
  Q_OBJECT
 public:
  static inline const QString kIncorrectPassword = QStringLiteral("Incorrect password.");
  static inline const QString kExtractionComplete = QStringLiteral("Extraction complete.");
  static inline const QString kCombinedMessage = QStringLiteral("Split files combined successfully.");
  // The title of the notice for an extraction a quit stopped while no window showed it.
  static inline const QString kExtractionStopped = QStringLiteral("Extraction Stopped");

  struct Collaborators : ArchiverWorkflowBase::Collaborators {
    // Moves an extracted archive to the Trash; null: the desktop Trash.
    std::function<bool(const QString&)> moveToTrash;
  };

  ArchiverExtractWorkflow(ExtractSession& session, const Collaborators& collaborators, QObject* parent = nullptr);
  ~ArchiverExtractWorkflow() override;

  ExtractSession& session() const { return m_session; }

  // Resets the session, loads the archive, shows the options step and inspects it.
  void loadArchive(const QString& archiveURL);
  // Lists the session's archive with the typed password; the result (or the password outcome)
  // lands in the session when the engine answers.
  void inspect();

  bool canAdvance() const;
  void advance();
  void goBack();
  void startExtraction();
  // Several archives, one after the other, into the extract destination. Empty: nothing.
  void extractArchives(const QStringList& archiveURLs);
  // Joins the parts (in part order) into `outputURL`.
  void combineSplitFiles(const QStringList& partURLs, const QString& outputBaseName, const QString& outputURL);

  // The extract destination, else the desktop folder, else home.
  QString destinationFolder() const;

 signals:
  void inspectionFinished();

 private:
  void runExtraction(quint64 generation);
  void finishExtraction(const ArchiverOutcome<ArchiverCoordinator::Done>& outcome, quint64 generation, const QString& archive,
                        const QString& destination);
  // What a batch has to tell at its end, one line per archive: why it failed, or what it left out
  // or kept though it was extracted.
  struct BatchNotes {
    QStringList failures;
    QStringList warnings;
  };
  BatchNotes m_batchNotes;  // of the batch under way
  int m_batchStep = -1;      // the archive of the batch under way, for its late progress
  void runBatchStep(QStringList archives, int index, BatchNotes notes, QString destination, quint64 generation);
  void finishBatch(int count, const BatchNotes& notes, const QString& destination, quint64 generation);
  void relayBatchProgress(const ArchiverProgress& progress, int index, int count, const QString& archive,
                          quint64 generation);
  void runCombine(const QStringList& partURLs, const QString& outputBaseName, const QString& outputURL,
                  quint64 generation);
  void trashIfAsked(const QString& archive);
  void recordExtraction(const QString& archive, const QString& destination);
  ArchiverExtractJob makeJob(const QString& archive, const QString& destination) const;
  void restoreAfterCancel() override;
  QStringList takeCancelNotes() override;

  ExtractSession& m_session;
  std::function<bool(const QString&)> m_moveToTrash;
  quint64 m_inspectionToken = 0;
};
