#pragma once

#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/interface/archiver_options.h"
#include "archiver/interface/archiver_view_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ArchiverCoordinator;
class ArchiverCreateWorkflow;
class ArchiverDestinationStore;
class ArchiverExtractWorkflow;
class CreateSession;
class ExtractSession;
class UserDefaults;

// The model behind one archiver pane: both sessions, the destinations, both workflows and the
// coordinator they share; which half is shown; a drop waiting for the user's decision; a split
// set waiting to be combined; and the remembered options, which follow their keys so a change
// made elsewhere (the completion options) shows here at once. It routes drops and open-panel
// choices to the workflows and never runs engine work itself. Interface thread only.
class ArchiverStore : public QObject {
  Q_OBJECT
 public:
  struct AmbiguousDrop {
    QStringList archives;  // drop order
    QStringList files;     // drop order
    bool operator==(const AmbiguousDrop&) const = default;
  };

  struct Collaborators {
    UserDefaults* defaults = nullptr;            // null: the standard user defaults
    ArchiverCoordinator* coordinator = nullptr;  // null: a coordinator of the store's own
    // Workflow collaborators the tests replace; null members take the workflows' defaults.
    std::function<void(const QList<QUrl>&)> reveal;
    std::function<void()> playCompletionSound;
    // A desktop notice (title, message, failure) for an operation that ends unseen; null: the
    // desktop's notifications.
    std::function<void(const QString&, const QString&, bool)> postNotice;
    class Scheduler* scheduler = nullptr;
    class ArchiveHistoryManager* history = nullptr;
  };

  explicit ArchiverStore(QObject* parent = nullptr);
  explicit ArchiverStore(Collaborators collaborators, QObject* parent = nullptr);
  ~ArchiverStore() override;

  CreateSession& createSession() const { return *m_createSession; }
  ExtractSession& extractSession() const { return *m_extractSession; }
  ArchiverDestinationStore& destinationStore() const { return *m_destinationStore; }
  ArchiverCreateWorkflow& createWorkflow() const { return *m_createWorkflow; }
  ArchiverExtractWorkflow& extractWorkflow() const { return *m_extractWorkflow; }
  ArchiverCoordinator& coordinator() const { return *m_coordinator; }

  ArchiverMode selectedMode() const { return m_selectedMode; }
  ArchiverNamingMode namingMode() const { return m_namingMode; }
  const std::optional<AmbiguousDrop>& ambiguousDrop() const { return m_ambiguousDrop; }
  const std::optional<ArchiverSplitFileSupport::SplitFileSet>& pendingSplitCombine() const { return m_pendingSplitCombine; }
  ArchiverVolumeSplitPreset volumeSplitPreset() const { return m_volumeSplitPreset; }
  QString customVolumeSplitSize() const { return m_customVolumeSplitSize; }
  bool replaceExistingFiles() const { return m_replaceExistingFiles; }
  bool deleteSourcesAfterCreate() const { return m_deleteSourcesAfterCreate; }
  bool deleteArchiveAfterExtract() const { return m_deleteArchiveAfterExtract; }
  bool testArchiveAfterCreate() const { return m_testArchiveAfterCreate; }
  bool storeSymlinksAsLinks() const { return m_storeSymlinksAsLinks; }

  // Set operations: the value, and its key every time.
  void setFormat(ArchiveFormat format);
  void setCompressionLevel(ArchiveCompressionLevel level);
  void setZipEncryptionMethod(ZipEncryptionMethod method);
  void setEncryptionEnabled(bool enabled);
  // From the menu: turning encryption on without a password asks for one.
  void setEncryptionEnabledPromptingIfNeeded(bool enabled);
  void setNamingMode(ArchiverNamingMode mode);
  void setVolumeSplitPreset(ArchiverVolumeSplitPreset preset);
  void setReplaceExistingFiles(bool on);
  void setDeleteSourcesAfterCreate(bool on);
  void setDeleteArchiveAfterExtract(bool on);
  void setTestArchiveAfterCreate(bool on);
  void setStoreSymlinksAsLinks(bool on);

  // The three prompts; each answers asynchronously and changes nothing on Cancel or an input
  // that is empty after cleaning. The password is asked twice and OK waits until both match.
  void promptForPassword();
  void promptForBaseName();
  void promptForCustomVolumeSize();

  // View states.
  ArchiverDropViewState activeViewState() const;
  void setActiveViewState(const ArchiverDropViewState& state);
  bool isOperating() const;
  bool isComposing() const;

  // Routing.
  void handleDrop(const QStringList& urls);
  void resolveAmbiguousDrop(ArchiverMode mode);
  // The mixed-drop question's Cancel: the drop is forgotten.
  void clearAmbiguousDrop() { setAmbiguous(std::nullopt); }
  void confirmPendingSplitCombine();
  void cancelPendingSplitCombine();
  void beginCreate(const QStringList& urls);
  void openArchiveForExtraction(const QString& url);
  void beginBatchExtraction(const QStringList& urls);
  // The four open panels (FileChooser::current()); a cancelled panel or an empty choice does
  // nothing. None of them consults isOperating: the workflows' sibling test decides.
  // The window the panels open over (the one showing this store); none: the active window.
  void setPanelHost(QObject* host) { m_panelHost = host; }
  // Installed by the view that shows the store: whether a window shows it now (not closed, not
  // minimised, its mode on show). An operation that ends unseen says so in a desktop notice.
  void setPresentedQuery(const std::function<bool()>& query);
  void chooseItemsToArchive();
  void chooseArchivesToExtract();
  void chooseSplitPartsToCombine();
  void chooseCustomDestination(ArchiverMode mode);
  // What the three open panels do with a choice (an empty choice does nothing).
  void handleChosenItemsToArchive(const QStringList& urls);
  void handleChosenArchivesToExtract(const QStringList& urls);
  void handleChosenSplitParts(const QStringList& urls);

  // Workspace actions.
  void selectMode(ArchiverMode mode);
  void setDropTargeted(bool targeted);
  void cancelActiveOperation();
  void cancelCompose();
  void resetToCreateMode();
  // Removes the archiver's folder in the caches folder; never follows a link at that path.
  static void cleanArchiverTemporaryDirectories();
  static QString archiverTemporaryDirectory();

  // How long a quit waits for the running operation to end and clean up after itself.
  static constexpr int kQuitWaitMs = 5000;
  // At quit (the store calls it itself when the application is about to quit): stops what runs
  // and waits (bounded) for it to take its working folder away.
  void shutDown(int timeoutMs = kQuitWaitMs);
  // At a quit, while the event loop still runs: in every store, the operation that no window
  // shows is stopped (its working files taken away as a cancel takes them) and, once it has
  // ended, told by one desktop notice. Returns how many were stopped.
  static int stopUnseenOperationsForQuit();
  // Of those, the ones not ended yet: the quit waits (bounded) for them and their notices.
  static int operationsStoppingForQuit();

 signals:
  void selectedModeChanged();
  void namingModeChanged();
  void ambiguousDropChanged();
  void pendingSplitCombineChanged();
  void optionsChanged();
  void viewStateChanged();

 private:
  QPointer<QObject> m_panelHost;
  void setSelectedMode(ArchiverMode mode);
  void setAmbiguous(const std::optional<AmbiguousDrop>& drop);
  void setPendingSplit(const std::optional<ArchiverSplitFileSupport::SplitFileSet>& set);
  void reloadOptions();
  void onDefaultsChanged(const QString& key);
  void writeFlag(const QString& key, bool on, bool& field);

  UserDefaults& m_defaults;
  std::unique_ptr<CreateSession> m_createSession;
  std::unique_ptr<ExtractSession> m_extractSession;
  std::unique_ptr<ArchiverDestinationStore> m_destinationStore;
  std::unique_ptr<ArchiverCoordinator> m_ownCoordinator;
  ArchiverCoordinator* m_coordinator = nullptr;
  std::unique_ptr<ArchiverCreateWorkflow> m_createWorkflow;
  std::unique_ptr<ArchiverExtractWorkflow> m_extractWorkflow;

  ArchiverMode m_selectedMode = ArchiverMode::create;
  ArchiverNamingMode m_namingMode = ArchiverNamingMode::firstItem;
  std::optional<AmbiguousDrop> m_ambiguousDrop;
  std::optional<ArchiverSplitFileSupport::SplitFileSet> m_pendingSplitCombine;
  ArchiverVolumeSplitPreset m_volumeSplitPreset = ArchiverVolumeSplitPreset::none;
  QString m_customVolumeSplitSize;
  bool m_replaceExistingFiles = true;
  bool m_deleteSourcesAfterCreate = false;
  bool m_deleteArchiveAfterExtract = false;
  bool m_testArchiveAfterCreate = false;
  bool m_storeSymlinksAsLinks = false;
};
