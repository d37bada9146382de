#pragma once

#include "history/history_file_store.h"
#include "history/web_capture_history_store.h"

#include <memory>

class Scheduler;
class WebCaptureOutputFolder;

// The web-capture library over "history.json" in "QuilloraWebCapture" under the data folder:
// the capture history's store, rules and reconciliation, with untyped records and its own log
// lines. A path may be probed when either the recording folder's access or the web-capture
// folder's allows it. Main thread.
class WebCaptureHistoryFileStore final : public WebCaptureHistoryStore {
 public:
  WebCaptureHistoryFileStore(const QString& storePath, CaptureHistoryAccess access, Scheduler& scheduler);
  ~WebCaptureHistoryFileStore() override;

  static WebCaptureHistoryFileStore& shared();
  static QString defaultStorePath();
  static HistoryFileStoreStyle historyStyle();
  // Probe-safe, protected and scope tests of the recording folder and the web-capture folder.
  static CaptureHistoryAccess standardAccess(WebCaptureOutputFolder& folder);

  HistoryFileStore& store() { return *m_store; }
  // Start-up, once the web-capture folder's access is ready: the first (forced) reconciliation.
  void finishInitializationAfterOutputAccess() { m_store->finishInitializationAfterOutputAccess(); }

  QList<Entry> entries() const override;
  bool isReconciling() const override { return m_store->isReconciling(); }
  std::optional<QString> resolvedURL(const Entry& entry) override;
  QList<Entry> availableEntries() override;
  bool isFileAvailable(const Entry& entry) override;
  void revealInFinder(const Entry& entry) override;
  QString formattedDate(const QDateTime& date) const override { return HistoryFileStore::formattedDate(date); }
  QStringList availableFileURLs() override;
  void addEntry(const QString& filePath) override;
  CaptureHistoryFileRenamer::Result rename(const Entry& entry, const QString& newBaseName) override;
  std::optional<CaptureHistoryFileTrasherError> moveToTrash(const Entry& entry) override;
  void clearAll() override { m_store->clearAll(); }
  void scheduleReconcile(bool force) override { m_store->requestReconcile(force); }

  static Entry entryOf(const HistoryFileRecord& record);
  static HistoryFileRecord recordOf(const Entry& entry);

 private:
  std::unique_ptr<HistoryFileStore> m_store;
};
