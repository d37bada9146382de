#pragma once

#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_operation_error.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_view_state.h"
#include "archiver/interface/archiver_workflow_base.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class CreateSession;

// Drives the archiver's create mode: a compose begun with dropped or chosen items, its options
// and review steps, the job built from the session and the remembered options, the run on the
// archive engine with live progress and cancellation, and what follows a success (the options
// remembered, the completion sound, the reveal, the history record, the success message and its
// return to the empty drop zone after 2 seconds). The operation machinery is the base's.
class ArchiverCreateWorkflow : public ArchiverWorkflowBase {
  Q_OBJECT
 public:
  static inline const QString kSuccessMessage = QStringLiteral("Archive created successfully.");

  using Collaborators = ArchiverWorkflowBase::Collaborators;

  ArchiverCreateWorkflow(CreateSession& session, const Collaborators& collaborators, QObject* parent = nullptr);
  ~ArchiverCreateWorkflow() override;

  CreateSession& session() const { return m_session; }

  // Empties the items and passwords, stages the paths, names the archive by the naming mode and
  // shows the options step. An empty list does nothing.
  void beginCompose(const QStringList& urls, ArchiverNamingMode namingMode);
  // Stages more paths; shows the options step unless a create compose is shown already.
  void addItems(const QStringList& urls);

  bool canAdvance() const;
  void advance();
  void goBack();
  void startCreate();

  // The archive's extension for a format and level: "zip", "7z", "tar", or "tar.gz".
  static QString archiveExtension(ArchiveFormat format, ArchiveCompressionLevel level);

 private:
  bool isComposeReady() const;
  void runCreate(quint64 generation);
  ArchiverCreateJob buildJob(const QString& archivePath) const;
  QString destinationFolder() const;
  void finishCreate(const ArchiverOutcome<QString>& outcome, quint64 generation, const ArchiverCreateJob& job);
  void completeSuccess(const QString& resultPath, qint64 byteCount, quint64 generation, const QStringList& sources);
  void restoreAfterCancel() override;

  CreateSession& m_session;
};
