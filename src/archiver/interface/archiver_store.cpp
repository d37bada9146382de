#include "archiver/interface/archiver_store.h"

#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_staging_registry.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_shared_helpers.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/file_chooser.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

const QStringList& archiverStoreOptionKeys() {
  static const QStringList keys{ArchiverOptionKeys::namingMode,
                                ArchiverOptionKeys::volumeSplitPreset,
                                ArchiverOptionKeys::customVolumeSplitSize,
                                ArchiverOptionKeys::replaceExistingFiles,
                                ArchiverOptionKeys::deleteSourcesAfterCreate,
                                ArchiverOptionKeys::deleteArchiveAfterExtract,
                                ArchiverOptionKeys::testArchiveAfterCreate,
                                ArchiverOptionKeys::storeSymlinksAsLinks};
  return keys;
}

}  // namespace

namespace {

// Every store alive, for the quit; interface thread only.
QList<ArchiverStore*>& liveArchiverStores() {
  static QList<ArchiverStore*> stores;
  return stores;
}

}  // namespace

ArchiverStore::ArchiverStore(QObject* parent) : ArchiverStore(Collaborators{}, parent) {}

ArchiverStore::ArchiverStore(Collaborators collaborators, QObject* parent)
    : QObject(parent), m_defaults(collaborators.defaults ? *collaborators.defaults : UserDefaults::standard()) {
  m_createSession = std::make_unique<CreateSession>();
  m_extractSession = std::make_unique<ExtractSession>();
  m_destinationStore = std::make_unique<ArchiverDestinationStore>(m_defaults);
  reloadOptions();
  if (collaborators.coordinator) {
    m_coordinator = collaborators.coordinator;
  } else {
    m_ownCoordinator = std::make_unique<ArchiverCoordinator>();
    m_coordinator = m_ownCoordinator.get();
  }

  ArchiverCreateWorkflow::Collaborators createParts;
  createParts.coordinator = m_coordinator;
  createParts.destinationStore = m_destinationStore.get();
  createParts.defaults = &m_defaults;
  createParts.scheduler = collaborators.scheduler;
  createParts.history = collaborators.history;
  createParts.reveal = collaborators.reveal;
  createParts.playCompletionSound = collaborators.playCompletionSound;
  createParts.postNotice = collaborators.postNotice;
  m_createWorkflow = std::make_unique<ArchiverCreateWorkflow>(*m_createSession, createParts);
  m_createSession->loadStoredOptions(m_defaults);

  ArchiverExtractWorkflow::Collaborators extractParts;
  extractParts.coordinator = m_coordinator;
  extractParts.destinationStore = m_destinationStore.get();
  extractParts.defaults = &m_defaults;
  extractParts.scheduler = collaborators.scheduler;
  extractParts.history = collaborators.history;
  extractParts.reveal = collaborators.reveal;
  extractParts.playCompletionSound = collaborators.playCompletionSound;
  extractParts.postNotice = collaborators.postNotice;
  m_extractWorkflow = std::make_unique<ArchiverExtractWorkflow>(*m_extractSession, extractParts);

  // Both closures hold the store weakly: once it is gone, nothing is operating and nothing shows.
  QPointer<ArchiverStore> self(this);
  m_createWorkflow->setSiblingOperatingQuery(
      [self] { return self && self->m_extractWorkflow && self->m_extractWorkflow->viewState().isOperating(); });
  m_extractWorkflow->setSiblingOperatingQuery(
      [self] { return self && self->m_createWorkflow && self->m_createWorkflow->viewState().isOperating(); });
  const auto present = [self](const QString& message) {
    if (self) presentArchiverFailure(message);
  };
  m_createWorkflow->setErrorPresenter(present);
  m_extractWorkflow->setErrorPresenter(present);
  m_extractWorkflow->setWarningPresenter([self](const QString& message) {
    if (self) presentArchiverWarning(message);
  });
  // Quitting (the menu, the tray, a SIGTERM) ends the running tool and waits for the run to take
  // its working folder away: a hidden gigabyte must not wait in Downloads for the next start.
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutDown(kQuitWaitMs); });

  connect(m_createWorkflow.get(), &ArchiverCreateWorkflow::viewStateChanged, this, &ArchiverStore::viewStateChanged);
  connect(m_extractWorkflow.get(), &ArchiverExtractWorkflow::viewStateChanged, this, &ArchiverStore::viewStateChanged);
  connect(&m_defaults, &UserDefaults::valueChanged, this, &ArchiverStore::onDefaultsChanged);
  liveArchiverStores().append(this);
}

ArchiverStore::~ArchiverStore() {
  liveArchiverStores().removeAll(this);
  // The workflows hold references to the sessions and the coordinator: they go first.
  m_createWorkflow.reset();
  m_extractWorkflow.reset();
}

void ArchiverStore::shutDown(int timeoutMs) { m_coordinator->shutDown(timeoutMs); }

int ArchiverStore::stopUnseenOperationsForQuit() {
  int stopped = 0;
  for (ArchiverStore* store : liveArchiverStores())
    stopped += int(store->m_createWorkflow->stopUnseenForQuit()) + int(store->m_extractWorkflow->stopUnseenForQuit());
  return stopped;
}

int ArchiverStore::operationsStoppingForQuit() {
  int stopping = 0;
  for (const ArchiverStore* store : liveArchiverStores())
    stopping += int(store->m_createWorkflow->isStoppingForQuit()) + int(store->m_extractWorkflow->isStoppingForQuit());
  return stopping;
}

void ArchiverStore::setPresentedQuery(const std::function<bool()>& query) {
  m_createWorkflow->setPresentedQuery(query);
  m_extractWorkflow->setPresentedQuery(query);
}

// ---- Options ----

void ArchiverStore::reloadOptions() {
  const ArchiverNamingMode naming = storedNamingMode(m_defaults);
  const ArchiverVolumeSplitPreset preset = storedVolumeSplitPreset(m_defaults);
  const QString customSize = m_defaults.stringOr(ArchiverOptionKeys::customVolumeSplitSize, kArchiverDefaultCustomVolumeSize);
  const bool replace = storedReplaceExistingFiles(m_defaults);
  const bool deleteSources = storedArchiverFlag(ArchiverOptionKeys::deleteSourcesAfterCreate, m_defaults);
  const bool deleteArchive = storedArchiverFlag(ArchiverOptionKeys::deleteArchiveAfterExtract, m_defaults);
  const bool test = storedArchiverFlag(ArchiverOptionKeys::testArchiveAfterCreate, m_defaults);
  const bool links = storedArchiverFlag(ArchiverOptionKeys::storeSymlinksAsLinks, m_defaults);
  if (naming != m_namingMode) {
    m_namingMode = naming;
    emit namingModeChanged();
  }
  const bool changed = preset != m_volumeSplitPreset || customSize != m_customVolumeSplitSize ||
                       replace != m_replaceExistingFiles || deleteSources != m_deleteSourcesAfterCreate ||
                       deleteArchive != m_deleteArchiveAfterExtract || test != m_testArchiveAfterCreate ||
                       links != m_storeSymlinksAsLinks;
  m_volumeSplitPreset = preset;
  m_customVolumeSplitSize = customSize;
  m_replaceExistingFiles = replace;
  m_deleteSourcesAfterCreate = deleteSources;
  m_deleteArchiveAfterExtract = deleteArchive;
  m_testArchiveAfterCreate = test;
  m_storeSymlinksAsLinks = links;
  if (changed) emit optionsChanged();
}

void ArchiverStore::onDefaultsChanged(const QString& key) {
  // Another store or the completion options wrote one of our keys: show what the next operation
  // will really do.
  if (archiverStoreOptionKeys().contains(key)) reloadOptions();
}

void ArchiverStore::writeFlag(const QString& key, bool on, bool& field) {
  m_defaults.set(key, on);
  if (field != on) {
    field = on;
    emit optionsChanged();
  }
}

void ArchiverStore::setFormat(ArchiveFormat format) {
  const ArchiveFormat previous = m_createSession->format();
  m_createSession->setFormat(format);
  storeArchiveFormat(format, m_defaults);
  if (format == ArchiveFormat::tar) {
    m_createSession->setEncryptionEnabled(false);
    m_defaults.set(ArchiverOptionKeys::encryptionEnabled, false);
    if (m_volumeSplitPreset != ArchiverVolumeSplitPreset::none) {
      m_volumeSplitPreset = ArchiverVolumeSplitPreset::none;
      storeVolumeSplitPreset(ArchiverVolumeSplitPreset::none, m_defaults);
      emit optionsChanged();
    }
  } else if (format == ArchiveFormat::zip && previous != ArchiveFormat::zip) {
    m_createSession->setZipEncryptionMethod(ZipEncryptionMethod::aes256);
    m_defaults.set(ArchiverOptionKeys::zipEncryptionMethod, rawValue(ZipEncryptionMethod::aes256));
  }
}

void ArchiverStore::setCompressionLevel(ArchiveCompressionLevel level) {
  m_createSession->setCompressionLevel(level);
  storeCompressionLevel(level, m_defaults);
}

void ArchiverStore::setZipEncryptionMethod(ZipEncryptionMethod method) {
  m_createSession->setZipEncryptionMethod(method);
  m_defaults.set(ArchiverOptionKeys::zipEncryptionMethod, rawValue(method));
}

void ArchiverStore::setEncryptionEnabled(bool enabled) {
  if (m_createSession->format() == ArchiveFormat::tar) return;
  m_createSession->setEncryptionEnabled(enabled);
  m_defaults.set(ArchiverOptionKeys::encryptionEnabled, enabled);
  if (!enabled) {
    m_createSession->setPassword(QString());
    m_createSession->setPasswordConfirm(QString());
  }
}

void ArchiverStore::setEncryptionEnabledPromptingIfNeeded(bool enabled) {
  if (m_createSession->format() == ArchiveFormat::tar) return;
  m_createSession->setEncryptionEnabled(enabled);
  m_defaults.set(ArchiverOptionKeys::encryptionEnabled, enabled);
  if (enabled && m_createSession->password().isEmpty()) promptForPassword();
}

void ArchiverStore::promptForPassword() {
  AlertRequest request;
  request.title = QStringLiteral("Archive Password");
  request.message = QStringLiteral("Enter a password for encrypted archives.");
  request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::informational;
  // Typed twice: one unconfirmed entry with a typo makes an archive nobody can open.
  request.textFields = {{QString(), true}, {QString(), true}};
  request.fieldsMustMatch = true;
  QPointer<ArchiverStore> self(this);
  AlertPresenter::current().presentWithFields(request, [self](int button, const QStringList& texts) {
    if (!self || button != 0 || texts.size() < 2 || texts.at(0) != texts.at(1)) return;
    const QString password = texts.at(0);  // as typed, never trimmed
    self->m_createSession->setPassword(password);
    self->m_createSession->setPasswordConfirm(password);
    self->m_createSession->setEncryptionEnabled(!password.isEmpty());
    self->m_defaults.set(ArchiverOptionKeys::encryptionEnabled, !password.isEmpty());
  });
}

void ArchiverStore::promptForBaseName() {
  AlertRequest request;
  request.title = QStringLiteral("Archive Name");
  request.message = QStringLiteral("Enter the base name for new archives (without extension).");
  request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::informational;
  request.textFields = {{m_createSession->archiveBaseName(), false}};
  QPointer<ArchiverStore> self(this);
  AlertPresenter::current().presentWithFields(request, [self](int button, const QStringList& texts) {
    if (!self || button != 0 || texts.isEmpty()) return;
    const QString cleaned = ::archiveBaseName(texts.first());
    if (cleaned.isEmpty()) return;
    self->m_createSession->setArchiveBaseName(cleaned);
    self->m_defaults.set(ArchiverOptionKeys::defaultBaseName, ::archiveBaseName(cleaned));
    self->setNamingMode(ArchiverNamingMode::custom);
  });
}

void ArchiverStore::promptForCustomVolumeSize() {
  AlertRequest request;
  request.title = QStringLiteral("Volume Size");
  request.message = QString::fromUtf8(kArchiverVolumeSizePrompt);
  request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
  request.style = AlertRequest::Style::informational;
  request.textFields = {{m_customVolumeSplitSize, false}};
  QPointer<ArchiverStore> self(this);
  AlertPresenter::current().presentWithFields(request, [self](int button, const QStringList& texts) {
    if (!self || button != 0 || texts.isEmpty()) return;
    const QString size = texts.first().trimmed();
    if (size.isEmpty()) return;
    self->m_defaults.set(ArchiverOptionKeys::customVolumeSplitSize, size);
    storeVolumeSplitPreset(ArchiverVolumeSplitPreset::custom, self->m_defaults);
    const bool changed = self->m_customVolumeSplitSize != size || self->m_volumeSplitPreset != ArchiverVolumeSplitPreset::custom;
    self->m_customVolumeSplitSize = size;
    self->m_volumeSplitPreset = ArchiverVolumeSplitPreset::custom;
    if (changed) emit self->optionsChanged();
  });
}

void ArchiverStore::setNamingMode(ArchiverNamingMode mode) {
  m_defaults.set(ArchiverOptionKeys::namingMode, rawValue(mode));
  if (m_namingMode != mode) {
    m_namingMode = mode;
    emit namingModeChanged();
  }
}

void ArchiverStore::setVolumeSplitPreset(ArchiverVolumeSplitPreset preset) {
  // The custom size is asked for by its prompt, which selects the preset itself.
  if (preset == ArchiverVolumeSplitPreset::custom) {
    promptForCustomVolumeSize();
    return;
  }
  storeVolumeSplitPreset(preset, m_defaults);
  if (m_volumeSplitPreset != preset) {
    m_volumeSplitPreset = preset;
    emit optionsChanged();
  }
}

void ArchiverStore::setReplaceExistingFiles(bool on) {
  writeFlag(ArchiverOptionKeys::replaceExistingFiles, on, m_replaceExistingFiles);
}
void ArchiverStore::setDeleteSourcesAfterCreate(bool on) {
  writeFlag(ArchiverOptionKeys::deleteSourcesAfterCreate, on, m_deleteSourcesAfterCreate);
}
void ArchiverStore::setDeleteArchiveAfterExtract(bool on) {
  writeFlag(ArchiverOptionKeys::deleteArchiveAfterExtract, on, m_deleteArchiveAfterExtract);
}
void ArchiverStore::setTestArchiveAfterCreate(bool on) {
  writeFlag(ArchiverOptionKeys::testArchiveAfterCreate, on, m_testArchiveAfterCreate);
}
void ArchiverStore::setStoreSymlinksAsLinks(bool on) {
  writeFlag(ArchiverOptionKeys::storeSymlinksAsLinks, on, m_storeSymlinksAsLinks);
}

// ---- View states ----

ArchiverDropViewState ArchiverStore::activeViewState() const {
  return m_selectedMode == ArchiverMode::extract ? m_extractWorkflow->viewState() : m_createWorkflow->viewState();
}

void ArchiverStore::setActiveViewState(const ArchiverDropViewState& state) {
  if (m_selectedMode == ArchiverMode::extract) m_extractWorkflow->setViewState(state);
  else m_createWorkflow->setViewState(state);
}

bool ArchiverStore::isOperating() const {
  return m_createWorkflow->viewState().isOperating() || m_extractWorkflow->viewState().isOperating();
}

bool ArchiverStore::isComposing() const { return activeViewState().isComposing(); }

void ArchiverStore::setSelectedMode(ArchiverMode mode) {
  if (m_selectedMode == mode) return;
  m_selectedMode = mode;
  emit selectedModeChanged();
}

void ArchiverStore::setAmbiguous(const std::optional<AmbiguousDrop>& drop) {
  if (m_ambiguousDrop == drop) return;
  m_ambiguousDrop = drop;
  emit ambiguousDropChanged();
}

void ArchiverStore::setPendingSplit(const std::optional<ArchiverSplitFileSupport::SplitFileSet>& set) {
  if (m_pendingSplitCombine == set) return;
  m_pendingSplitCombine = set;
  emit pendingSplitCombineChanged();
}

// ---- Routing ----

void ArchiverStore::handleDrop(const QStringList& urls) {
  if (isOperating()) return;
  if (auto set = ArchiverSplitFileSupport::splitFileSets(urls)) {
    const bool anyArchive = std::any_of(urls.cbegin(), urls.cend(),
                                        [](const QString& url) { return ArchiverSupportedArchive::kind(url).has_value(); });
    if (!anyArchive) {
      setPendingSplit(set);
      setSelectedMode(ArchiverMode::extract);
      return;
    }
  }
  if (m_selectedMode == ArchiverMode::create && !m_createSession->items().isEmpty()) {
    m_createWorkflow->addItems(urls);
    return;
  }
  const ArchiverSupportedArchive::DropClassification drop = ArchiverSupportedArchive::classifyDrop(urls);
  using Case = ArchiverSupportedArchive::DropClassification::Case;
  switch (drop.kind) {
    case Case::create:
      setSelectedMode(ArchiverMode::create);
      beginCreate(drop.files);
      break;
    case Case::extract:
      setSelectedMode(ArchiverMode::extract);
      openArchiveForExtraction(drop.archives.first());
      break;
    case Case::multipleArchives: beginBatchExtraction(drop.archives); break;
    case Case::ambiguous:
      setAmbiguous(AmbiguousDrop{drop.archives, drop.files});
      setActiveViewState(ArchiverDropViewState::idle());
      break;
  }
}

void ArchiverStore::resolveAmbiguousDrop(ArchiverMode mode) {
  if (!m_ambiguousDrop) return;
  const AmbiguousDrop drop = *m_ambiguousDrop;
  setAmbiguous(std::nullopt);
  setSelectedMode(mode);
  if (mode == ArchiverMode::extract) {
    if (drop.archives.size() == 1) {
      QPointer<ArchiverStore> self(this);
      const QString archive = drop.archives.first();
      QTimer::singleShot(0, this, [self, archive] {
        if (self) self->openArchiveForExtraction(archive);
      });
    } else {
      presentArchiverFailure(QStringLiteral("Choose one archive at a time to extract."));
    }
    return;
  }
  beginCreate(drop.archives + drop.files);
}

void ArchiverStore::confirmPendingSplitCombine() {
  if (!m_pendingSplitCombine) return;
  const ArchiverSplitFileSupport::SplitFileSet set = *m_pendingSplitCombine;
  setPendingSplit(std::nullopt);
  const QString folder = m_extractWorkflow->destinationFolder();
  QString output = QDir(folder).filePath(set.outputBaseName);
  if (QFileInfo::exists(output) || QFileInfo(output).isSymLink()) output = uniqueOutputURL(output);
  setSelectedMode(ArchiverMode::extract);
  m_extractWorkflow->combineSplitFiles(set.partURLs, set.outputBaseName, output);
}

void ArchiverStore::cancelPendingSplitCombine() { setPendingSplit(std::nullopt); }

void ArchiverStore::beginCreate(const QStringList& urls) {
  setSelectedMode(ArchiverMode::create);
  m_createWorkflow->beginCompose(urls, m_namingMode);
}

void ArchiverStore::openArchiveForExtraction(const QString& url) {
  setSelectedMode(ArchiverMode::extract);
  m_extractWorkflow->loadArchive(url);
}

void ArchiverStore::beginBatchExtraction(const QStringList& urls) {
  if (urls.isEmpty()) return;
  setSelectedMode(ArchiverMode::extract);
  m_extractWorkflow->extractArchives(urls);
}

void ArchiverStore::chooseItemsToArchive() {
  FileChooserRequest request;
  request.selection = FileChooserRequest::Selection::filesAndFolders;
  request.allowsMultiple = true;
  request.prompt = QStringLiteral("Create Archive");
  request.over = m_panelHost;
  QPointer<ArchiverStore> self(this);
  FileChooser::current().choose(request, [self](const QStringList& paths) {
    if (self) self->handleChosenItemsToArchive(paths);
  });
}

void ArchiverStore::chooseArchivesToExtract() {
  FileChooserRequest request;
  request.selection = FileChooserRequest::Selection::files;
  request.allowsMultiple = true;
  request.prompt = QStringLiteral("Extract");
  request.over = m_panelHost;
  QPointer<ArchiverStore> self(this);
  FileChooser::current().choose(request, [self](const QStringList& paths) {
    if (self) self->handleChosenArchivesToExtract(paths);
  });
}

void ArchiverStore::chooseSplitPartsToCombine() {
  FileChooserRequest request;
  request.selection = FileChooserRequest::Selection::files;
  request.allowsMultiple = true;
  request.prompt = QStringLiteral("Combine");
  request.over = m_panelHost;
  QPointer<ArchiverStore> self(this);
  FileChooser::current().choose(request, [self](const QStringList& paths) {
    if (self) self->handleChosenSplitParts(paths);
  });
}

void ArchiverStore::chooseCustomDestination(ArchiverMode mode) {
  FileChooserRequest request;
  request.selection = FileChooserRequest::Selection::folder;
  request.allowsMultiple = false;
  request.prompt = QStringLiteral("Choose");
  request.over = m_panelHost;
  QPointer<ArchiverStore> self(this);
  FileChooser::current().choose(request, [self, mode](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->m_destinationStore->addCustomDestination(paths.first(), mode);
  });
}

void ArchiverStore::handleChosenItemsToArchive(const QStringList& urls) {
  if (urls.isEmpty()) return;
  if (m_createWorkflow->viewState().isComposing(ArchiverComposeMode::create) && !m_createSession->items().isEmpty())
    m_createWorkflow->addItems(urls);
  else
    beginCreate(urls);
}

void ArchiverStore::handleChosenArchivesToExtract(const QStringList& urls) {
  if (urls.isEmpty()) return;
  if (urls.size() == 1) {
    if (!ArchiverSupportedArchive::kind(urls.first())) {
      presentArchiverFailure(QStringLiteral("Unsupported archive format."));
      return;
    }
    QPointer<ArchiverStore> self(this);
    const QString archive = urls.first();
    QTimer::singleShot(0, this, [self, archive] {
      if (self) self->openArchiveForExtraction(archive);
    });
    return;
  }
  QStringList supported;
  for (const QString& url : urls)
    if (ArchiverSupportedArchive::kind(url)) supported.append(url);
  if (supported.isEmpty()) {
    presentArchiverFailure(QStringLiteral("No supported archives were selected."));
    return;
  }
  beginBatchExtraction(supported);
}

void ArchiverStore::handleChosenSplitParts(const QStringList& urls) {
  if (urls.isEmpty()) return;
  if (auto set = ArchiverSplitFileSupport::splitFileSets(urls)) {
    setPendingSplit(set);
    setSelectedMode(ArchiverMode::extract);
    return;
  }
  presentArchiverFailure(QString::fromUtf8(ArchiverSplitFileSupport::kSelectSplitSetMessage));
}

// ---- Workspace actions ----

void ArchiverStore::selectMode(ArchiverMode mode) {
  if (isOperating()) return;
  setSelectedMode(mode);
  setAmbiguous(std::nullopt);
}

void ArchiverStore::setDropTargeted(bool targeted) {
  if (isOperating() || isComposing()) return;
  if (targeted) setActiveViewState(ArchiverDropViewState::dragOver());
  else if (activeViewState().isDragOver()) setActiveViewState(ArchiverDropViewState::idle());
}

void ArchiverStore::cancelActiveOperation() {
  if (m_createWorkflow->viewState().isOperating()) m_createWorkflow->cancel();
  if (m_extractWorkflow->viewState().isOperating()) m_extractWorkflow->cancel();
}

void ArchiverStore::cancelCompose() {
  if (!activeViewState().isComposing()) return;
  if (m_selectedMode == ArchiverMode::extract) {
    m_extractSession->reset();
    m_extractWorkflow->setViewState(ArchiverDropViewState::idle());
  } else {
    m_createSession->clearItemsAndPasswords();
    m_createWorkflow->setViewState(ArchiverDropViewState::idle());
  }
}

void ArchiverStore::resetToCreateMode() {
  if (isOperating() || isComposing()) return;
  setSelectedMode(ArchiverMode::create);
  setAmbiguous(std::nullopt);
}

QString ArchiverStore::archiverTemporaryDirectory() {
  return QDir(StandardFolders::caches()).filePath(QStringLiteral("Archiver"));
}

void ArchiverStore::cleanArchiverTemporaryDirectories() {
  const QString folder = archiverTemporaryDirectory();
  const QFileInfo info(folder);
  // A link planted at this path would make the removal reach somewhere else: only the link goes.
  if (info.isSymLink()) QFile::remove(folder);
  else if (info.isDir()) QDir(folder).removeRecursively();
  // The working folders that killed runs left in the user's folders go too; removing a large one
  // takes a while, so off the interface thread.
  QThreadPool::globalInstance()->start([] { ArchiverStagingRegistry::sweep(); });
}
