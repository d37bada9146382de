#include "camera/controller/camera_core_overlay_document_controller.h"

#include "camera/engine/camera_core.h"
#include "camera/model/camera_core_configuration.h"
#include "camera/model/camera_core_overlay_file_policy.h"
#include "camera/model/camera_core_overlay_rotation.h"
#include "camera/model/camera_core_video_loupe.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_core_settings.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QMutex>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

namespace Docs = CameraCoreOverlayDocuments;

QString overlayDocumentLimitText() {
  return QStringLiteral("Document limit reached (maximum %1). Remove a document to add another.")
      .arg(CameraCoreOverlayDocumentController::kDocumentLimit);
}

QString overlaySavedFileUnavailableText() {
  return QStringLiteral("Saved overlay file is unavailable. Choose the file again.");
}

bool isOverlayDocumentSlot(int slot) { return slot >= 0 && slot < CameraCoreOverlayDocumentController::kDocumentLimit; }

QMutex overlayOpenPanelMutex;
decltype(CameraCoreOverlayDocumentController::Collaborators::showOpenPanel)& installedOverlayOpenPanel() {
  static decltype(CameraCoreOverlayDocumentController::Collaborators::showOpenPanel) panel;
  return panel;
}

}  // namespace

struct CameraCoreOverlayDocumentController::FillBatch {
  QStringList paths;
  int fileCount = 0;
  // Every file's own error, in order: one file's failure never hides another's.
  QStringList errors;
  QList<int> freeSlots;
  bool persistBookmark = true;
  std::map<QString, QByteArray> bookmarks;
  std::optional<int> firstLoaded;
  std::function<void()> done;
};

struct CameraCoreOverlayDocumentController::ReloadBatch {
  quint64 generation = 0;
  QList<CameraCoreOverlayDocumentSlot> slotList;
  int next = 0;
  std::map<int, CameraCoreOverlayPayload> payloads;
  std::function<void()> done;
};

std::optional<QByteArray> CameraCoreOverlayDocumentController::makeFileBookmark(const QString& path) {
  // A file that is not there (any more) has no identity to keep.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  return FolderBookmark::create(path);
}

std::optional<FolderBookmark::Resolved> CameraCoreOverlayDocumentController::resolveFileBookmark(const QByteArray& bookmark) {
  FolderBookmark::FileResolver resolver;
  if (auto same = resolver.resolve(bookmark); same && QFileInfo(same->path).isFile()) {
    // A document the user moved to the Trash was thrown away, not moved: it is no longer shown.
    if (Trash::isPathInTrash(same->path)) return std::nullopt;
    return same;
  }
  // Another file now at the stored path stands in for it; the bookmark is then refreshed.
  if (auto atPath = FolderBookmark::resolve(bookmark); atPath && QFileInfo(atPath->path).isFile())
    return FolderBookmark::Resolved{atPath->path, true};
  return std::nullopt;
}

void CameraCoreOverlayDocumentController::installOpenPanel(decltype(Collaborators::showOpenPanel) showOpenPanel) {
  QMutexLocker lock(&overlayOpenPanelMutex);
  installedOverlayOpenPanel() = std::move(showOpenPanel);
}

CameraCoreOverlayDocumentController::CameraCoreOverlayDocumentController(CameraCore& core, AppSettings& settings,
                                                                         Collaborators collaborators, QObject* parent)
    : QObject(parent), m_core(core), m_settings(settings), m_collaborators(std::move(collaborators)) {
  if (!m_collaborators.render)
    m_collaborators.render = [](const QString& path, bool autoOrient, bool flip, double degrees) {
      return CameraCoreDocumentThumbnailRenderer::render(path, autoOrient, flip, degrees);
    };
  if (!m_collaborators.runInBackground)
    m_collaborators.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
  if (!m_collaborators.makeBookmark) m_collaborators.makeBookmark = &makeFileBookmark;
  if (!m_collaborators.resolveBookmark) m_collaborators.resolveBookmark = &resolveFileBookmark;
  const auto slotList = storedSlots();
  for (int i = 0; i < kDocumentLimit; ++i) m_imageSizes.append(QSizeF(0, 0));
  resyncOverlaySlotsFromSettings();
  m_overlayEnabled = m_settings.cameraCoreOverlayEnabled();
  for (int i = 0; i < kDocumentLimit && !m_selectedSlot; ++i)
    if (slotList[i].bookmarkData) m_selectedSlot = i;
  std::weak_ptr<bool> alive = m_alive;
  m_core.onOverlayLayoutChange = [this, alive](int slot, const CameraCoreOverlayLayout& layout) {
    if (alive.lock()) engineLayoutChanged(slot, layout);
  };
  m_fileWatcher = new QFileSystemWatcher(this);
  connect(m_fileWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
    // A file that is still there was only written to; one renamed beside itself is still found.
    if (QFileInfo(path).isFile() && !Trash::isPathInTrash(path)) return;
    dropUnavailableDocuments();
  });
}

void CameraCoreOverlayDocumentController::watchDocument(const QString& path) {
  if (!m_fileWatcher->files().contains(path)) m_fileWatcher->addPath(path);
}

void CameraCoreOverlayDocumentController::dropUnavailableDocuments() {
  const auto slotList = storedSlots();
  bool dropped = false;
  for (int slot = 0; slot < kDocumentLimit; ++slot) {
    if (!slotList[slot].bookmarkData || !(m_imageSizes[slot].width() > 0)) continue;
    if (m_collaborators.resolveBookmark(*slotList[slot].bookmarkData)) continue;
    ++m_generation;  // a render still under way for it must not bring it back
    resetOverlaySlot(slot);
    m_core.setOverlayPayload(std::nullopt, slot);
    dropped = true;
  }
  if (!dropped) return;
  setErrorText(overlaySavedFileUnavailableText());
  selectFirstDocumentIfNeeded();
  announce();
}

CameraCoreOverlayDocumentController::~CameraCoreOverlayDocumentController() {
  *m_alive = false;
  m_core.onOverlayLayoutChange = nullptr;
}

Scheduler& CameraCoreOverlayDocumentController::scheduler() const {
  return m_collaborators.scheduler ? *m_collaborators.scheduler : Scheduler::main();
}

QList<CameraCoreOverlayDocumentSlot> CameraCoreOverlayDocumentController::storedSlots() const {
  return Docs::normalizedSlots(CameraCoreSettings::overlayDocumentSlots(m_settings));
}

void CameraCoreOverlayDocumentController::storeSlots(const QList<CameraCoreOverlayDocumentSlot>& slotList) {
  CameraCoreSettings::setOverlayDocumentSlots(m_settings, slotList);
}

void CameraCoreOverlayDocumentController::persistOverlayLayout(int slot, const CameraCoreOverlayLayout& layout) {
  auto slotList = storedSlots();
  if (slot < 0 || slot >= slotList.size()) return;
  const auto before = slotList[slot];
  Docs::setLayout(slotList[slot], layout);
  if (!(slotList[slot] == before)) storeSlots(slotList);
}

void CameraCoreOverlayDocumentController::setErrorText(std::optional<QString> text) { m_errorText = std::move(text); }

QSizeF CameraCoreOverlayDocumentController::overlayCanvasSize() const {
  const QSize frame = m_core.lastOverlayVideoFrameSize();
  if (frame.width() > 0 && frame.height() > 0) return QSizeF(frame);
  return CameraCoreConfiguration::fromSettings(m_settings).quality.resolution == CameraCoreResolution::p1080
             ? QSizeF(1920, 1080)
             : QSizeF(1280, 720);
}

// MARK: - Slots

bool CameraCoreOverlayDocumentController::hasOverlayDocument(int slot) const {
  if (!isOverlayDocumentSlot(slot)) return false;
  const auto slotList = storedSlots();
  return slotList[slot].bookmarkData.has_value() || m_imageSizes[slot].width() > 0;
}

bool CameraCoreOverlayDocumentController::hasLoadedOverlayDocuments() const { return availableOverlaySlotCount() < kDocumentLimit; }

int CameraCoreOverlayDocumentController::availableOverlaySlotCount() const {
  int loaded = 0;
  for (int i = 0; i < kDocumentLimit; ++i) loaded += hasOverlayDocument(i) ? 1 : 0;
  return kDocumentLimit - loaded;
}

void CameraCoreOverlayDocumentController::selectOverlaySlot(std::optional<int> slot) {
  if (slot && !isOverlayDocumentSlot(*slot)) return;
  if (m_selectedSlot == slot) return;
  m_selectedSlot = slot;
  announce();
}

QString CameraCoreOverlayDocumentController::selectedOverlayDisplayName() const {
  if (!m_selectedSlot || !isOverlayDocumentSlot(*m_selectedSlot) || *m_selectedSlot >= m_displayNames.size()) return {};
  return m_displayNames[*m_selectedSlot];
}

void CameraCoreOverlayDocumentController::resyncOverlaySlotsFromSettings() {
  const auto slotList = storedSlots();
  m_displayNames.clear();
  m_layouts.clear();
  for (const auto& slot : slotList) {
    m_displayNames.append(slot.displayName);
    m_layouts.append(Docs::layoutOf(slot));
  }
  for (int i = 0; i < kDocumentLimit; ++i)
    if (!slotList[i].bookmarkData) m_imageSizes[i] = QSizeF(0, 0);
}

void CameraCoreOverlayDocumentController::resetOverlaySlot(int slot) {
  if (!isOverlayDocumentSlot(slot)) return;
  m_displayNames[slot].clear();
  m_imageSizes[slot] = QSizeF(0, 0);
  m_layouts[slot] = CameraCoreOverlayLayout{CameraCoreOverlayLayout::defaultSizePercent, Docs::defaultOrigin(slot)};
  auto slotList = storedSlots();
  slotList[slot] = Docs::defaultSlot(slot);
  storeSlots(slotList);
}

void CameraCoreOverlayDocumentController::selectFirstDocumentIfNeeded() {
  QList<int> loaded;
  for (int i = 0; i < kDocumentLimit; ++i)
    if (hasOverlayDocument(i)) loaded.append(i);
  if (!m_selectedSlot || !loaded.contains(*m_selectedSlot))
    m_selectedSlot = loaded.isEmpty() ? std::nullopt : std::optional<int>(loaded.first());
}

// MARK: - Rendering

void CameraCoreOverlayDocumentController::renderInBackground(const QString& path, const CameraCoreOverlayDocumentSlot& slot,
                                                             std::function<void(const Outcome&)> done) {
  const bool autoOrient = m_settings.cameraCoreOverlayAutoOrient();
  auto render = m_collaborators.render;
  Scheduler* main = &scheduler();
  std::weak_ptr<bool> alive = m_alive;
  m_collaborators.runInBackground(
      [render, path, autoOrient, flip = slot.flipHorizontal, degrees = slot.rotationDegrees, main, alive,
       done = std::move(done)] {
        Outcome outcome = render(path, autoOrient, flip, degrees);
        main->async([alive, done, outcome = std::move(outcome)] {
          if (alive.lock()) done(outcome);
        });
      });
}

void CameraCoreOverlayDocumentController::loadOverlay(const LoadRequest& request, std::function<void(bool)> done) {
  if (const auto refusal = CameraCoreOverlayFilePolicy::validationError(request.path)) {
    setErrorText(refusal);
    announce();
    done(false);
    return;
  }
  const quint64 generation = ++m_generation;
  const double widthBefore = m_imageSizes[request.slot].width();
  m_isLoading = true;
  setErrorText(std::nullopt);
  announce();
  const auto slotList = storedSlots();
  renderInBackground(request.path, slotList[request.slot], [this, request, generation, widthBefore,
                                                            done](const Outcome& outcome) {
    const int slot = request.slot;
    const auto finish = [this, &done](bool loaded) {
      m_isLoading = false;
      announce();
      done(loaded);
    };
    if (!outcome.result) {
      if (m_generation == generation) {
        setErrorText(outcome.errorDescription);
        if (request.enable && !(widthBefore > 0)) {
          resetOverlaySlot(slot);
          m_core.setOverlayPayload(std::nullopt, slot);
        }
      }
      return finish(false);
    }
    if (m_generation != generation) return finish(false);

    const auto& result = *outcome.result;
    const QSizeF canvas = overlayCanvasSize();
    auto slotList = storedSlots();
    CameraCoreOverlayDocumentSlot stored = slotList[slot];
    CameraCoreOverlayLayout layout = Docs::defaultLayout(slot, result.pixelSize, canvas);
    if (!request.useDefaultPlacement && !stored.displayName.isEmpty())
      layout = Docs::layoutOf(stored).clamped(result.pixelSize, canvas);

    // The bookmark is made before anything is shown: when it cannot be made, screen and storage
    // both stay as they were.
    if (request.persistBookmark) {
      const auto bookmark = request.preparedBookmark ? request.preparedBookmark : m_collaborators.makeBookmark(request.path);
      if (!bookmark) {
        setErrorText(CameraCoreDocumentThumbnailRenderer::description(CameraCoreDocumentThumbnailRendererError::unreadable));
        return finish(false);
      }
      stored.bookmarkData = bookmark;
    }

    const QString name = QFileInfo(request.path).fileName();
    m_imageSizes[slot] = result.pixelSize;
    m_layouts[slot] = layout;
    m_displayNames[slot] = name;
    m_overlayEnabled = request.enable;

    stored.displayName = name;
    Docs::setLayout(stored, layout);
    slotList[slot] = stored;
    storeSlots(slotList);
    m_settings.setCameraCoreOverlayEnabled(request.enable);

    if (request.enable)
      m_core.setOverlayPayload(CameraCoreOverlayPayload::make(result.image, result.pixelSize, layout, 1.0), slot);
    else
      m_core.setOverlayPayload(std::nullopt, slot);
    watchDocument(request.path);
    finish(true);
  });
}

void CameraCoreOverlayDocumentController::renderPayload(int slot, quint64 generation,
                                                        std::function<void(std::optional<CameraCoreOverlayPayload>)> done) {
  auto slotList = storedSlots();
  const CameraCoreOverlayDocumentSlot stored = slotList[slot];
  if (!stored.bookmarkData) {
    m_displayNames[slot].clear();
    m_imageSizes[slot] = QSizeF(0, 0);
    done(std::nullopt);
    return;
  }
  const auto resolved = m_collaborators.resolveBookmark(*stored.bookmarkData);
  if (!resolved) {
    setErrorText(overlaySavedFileUnavailableText());
    resetOverlaySlot(slot);
    done(std::nullopt);
    return;
  }
  if (resolved->stale) {
    if (const auto fresh = m_collaborators.makeBookmark(resolved->path)) {
      slotList[slot].bookmarkData = fresh;
      storeSlots(slotList);
    }
  }
  const QString path = resolved->path;
  renderInBackground(path, stored, [this, slot, generation, path, done](const Outcome& outcome) {
    if (!outcome.result) {
      if (m_generation == generation) {
        setErrorText(overlaySavedFileUnavailableText());
        resetOverlaySlot(slot);
      }
      return done(std::nullopt);
    }
    if (m_generation != generation) return done(std::nullopt);
    const auto& result = *outcome.result;
    const CameraCoreOverlayDocumentSlot current = storedSlots()[slot];
    const CameraCoreOverlayLayout layout = Docs::layoutOf(current).clamped(result.pixelSize, overlayCanvasSize());
    m_imageSizes[slot] = result.pixelSize;
    m_layouts[slot] = layout;
    m_displayNames[slot] = current.displayName.isEmpty() ? QFileInfo(path).fileName() : current.displayName;
    persistOverlayLayout(slot, layout);
    watchDocument(path);
    done(CameraCoreOverlayPayload::make(result.image, result.pixelSize, layout, 1.0));
  });
}

// MARK: - Adding and restoring

void CameraCoreOverlayDocumentController::addOverlayDocuments(const QStringList& paths, std::function<void()> done) {
  const int available = availableOverlaySlotCount();
  if (available <= 0) {
    setErrorText(overlayDocumentLimitText());
    announce();
    if (done) done();
    return;
  }
  const QStringList kept = paths.mid(0, available);
  std::optional<QString> overflow;
  if (paths.size() > available)
    overflow = QStringLiteral("Only %1 empty slot(s) available. Extra files were ignored.").arg(available);
  if (overflow) setErrorText(overflow);
  std::map<QString, QByteArray> bookmarks;
  for (const QString& path : kept)
    if (const auto bookmark = m_collaborators.makeBookmark(path)) bookmarks[path] = *bookmark;
  // Each load clears the error line as it starts: the notice about the files left out is shown
  // again once the kept ones are in, unless a load left an error of its own.
  QPointer<CameraCoreOverlayDocumentController> self(this);
  fillFreeSlots(kept, true, std::move(bookmarks), [self, overflow, done = std::move(done)] {
    if (self && overflow && !self->m_errorText) {
      self->setErrorText(overflow);
      self->announce();
    }
    if (done) done();
  });
}

void CameraCoreOverlayDocumentController::presentOverlayDocumentPicker() {
  const int available = availableOverlaySlotCount();
  if (available <= 0) {
    setErrorText(overlayDocumentLimitText());
    announce();
    return;
  }
  auto showOpenPanel = m_collaborators.showOpenPanel;
  if (!showOpenPanel) {
    QMutexLocker lock(&overlayOpenPanelMutex);
    showOpenPanel = installedOverlayOpenPanel();
  }
  if (!showOpenPanel) return;
  m_isFilePickerActive = true;
  announce();
  std::weak_ptr<bool> alive = m_alive;
  showOpenPanel(
      available, QStringLiteral("Choose Overlay"),
      QStringLiteral("Choose up to %1 image, PDF, or text file(s) to overlay on CameraCore.").arg(available),
      CameraCoreOverlayFilePolicy::supportedContentTypes(), [this, alive, available](std::optional<QStringList> chosen) {
        if (!alive.lock()) return;
        if (!chosen) {
          m_isFilePickerActive = false;
          announce();
          return;
        }
        const QStringList kept = chosen->mid(0, available);
        std::map<QString, QByteArray> bookmarks;
        for (const QString& path : kept)
          if (const auto bookmark = m_collaborators.makeBookmark(path)) bookmarks[path] = *bookmark;
        fillFreeSlots(kept, true, std::move(bookmarks), [this, alive] {
          if (!alive.lock()) return;
          m_isFilePickerActive = false;
          announce();
        });
      });
}

void CameraCoreOverlayDocumentController::fillFreeSlots(QStringList paths, bool persistBookmark,
                                                        std::map<QString, QByteArray> bookmarks,
                                                        std::function<void()> done) {
  auto batch = std::make_shared<FillBatch>();
  for (int i = 0; i < kDocumentLimit; ++i)
    if (!hasOverlayDocument(i)) batch->freeSlots.append(i);
  batch->done = std::move(done);
  if (batch->freeSlots.isEmpty()) {
    setErrorText(overlayDocumentLimitText());
    announce();
    if (batch->done) batch->done();
    return;
  }
  batch->paths = std::move(paths);
  batch->fileCount = int(batch->paths.size());
  batch->persistBookmark = persistBookmark;
  batch->bookmarks = std::move(bookmarks);
  fillNext(batch);
}

void CameraCoreOverlayDocumentController::fillNext(const std::shared_ptr<FillBatch>& batch) {
  if (batch->paths.isEmpty() || batch->freeSlots.isEmpty()) {
    if (batch->firstLoaded) m_selectedSlot = batch->firstLoaded;
    if (!batch->errors.isEmpty()) setErrorText(batch->errors.join(QLatin1Char('\n')));
    announce();
    if (batch->done) batch->done();
    return;
  }
  const QString path = batch->paths.takeFirst();
  const int slot = batch->freeSlots.takeFirst();
  // With several files, each error names its file.
  const auto noteError = [batch, path](const QString& error) {
    batch->errors.append(batch->fileCount > 1 ? QFileInfo(path).fileName() + QStringLiteral(": ") + error : error);
  };
  if (const auto refusal = CameraCoreOverlayFilePolicy::validationError(path)) {
    // The slot taken stays used for the rest of this batch.
    setErrorText(refusal);
    noteError(*refusal);
    fillNext(batch);
    return;
  }
  LoadRequest request;
  request.path = path;
  request.slot = slot;
  request.persistBookmark = batch->persistBookmark;
  if (const auto it = batch->bookmarks.find(path); it != batch->bookmarks.end()) request.preparedBookmark = it->second;
  std::weak_ptr<bool> alive = m_alive;
  loadOverlay(request, [this, alive, batch, slot, noteError](bool loaded) {
    if (!alive.lock()) return;
    if (loaded) {
      if (!batch->firstLoaded) batch->firstLoaded = slot;
    } else {
      if (m_errorText) noteError(*m_errorText);
      batch->freeSlots.insert(std::lower_bound(batch->freeSlots.begin(), batch->freeSlots.end(), slot), slot);
    }
    fillNext(batch);
  });
}

void CameraCoreOverlayDocumentController::applyStoredDocuments(std::function<void()> done) {
  m_overlayEnabled = m_settings.cameraCoreOverlayEnabled();
  resyncOverlaySlotsFromSettings();
  if (m_overlayEnabled) return reloadOverlays(std::move(done));
  m_core.clearOverlays();
  announce();
  if (done) done();
}

void CameraCoreOverlayDocumentController::reloadOverlays(std::function<void()> done) {
  auto batch = std::make_shared<ReloadBatch>();
  batch->generation = ++m_generation;
  resyncOverlaySlotsFromSettings();
  batch->slotList = storedSlots();
  batch->done = std::move(done);
  reloadNext(batch);
}

void CameraCoreOverlayDocumentController::reloadNext(const std::shared_ptr<ReloadBatch>& batch) {
  while (batch->next < kDocumentLimit) {
    const int slot = batch->next++;
    const CameraCoreOverlayDocumentSlot& stored = batch->slotList[slot];
    if (stored.bookmarkData) {
      std::weak_ptr<bool> alive = m_alive;
      renderPayload(slot, batch->generation, [this, alive, batch, slot](std::optional<CameraCoreOverlayPayload> payload) {
        if (!alive.lock()) return;
        if (payload) batch->payloads[slot] = *payload;
        if (m_generation != batch->generation) {
          announce();
          if (batch->done) batch->done();
          return;
        }
        reloadNext(batch);
      });
      return;
    }
    // A name without a bookmark is a document that can no longer be found.
    if (!stored.displayName.isEmpty() || !m_displayNames[slot].isEmpty()) {
      resetOverlaySlot(slot);
    } else {
      m_displayNames[slot].clear();
      m_imageSizes[slot] = QSizeF(0, 0);
    }
  }
  if (m_generation == batch->generation) {
    if (m_overlayEnabled) m_core.setOverlayPayloads(batch->payloads);
    else m_core.clearOverlays();
  }
  selectFirstDocumentIfNeeded();
  announce();
  if (batch->done) batch->done();
}

void CameraCoreOverlayDocumentController::rebuildOverlay(int slot, std::function<void()> done) {
  const quint64 generation = ++m_generation;
  std::weak_ptr<bool> alive = m_alive;
  renderPayload(slot, generation, [this, alive, slot, generation, done](std::optional<CameraCoreOverlayPayload> payload) {
    if (!alive.lock()) return;
    if (m_generation == generation)
      m_core.setOverlayPayload(payload && m_overlayEnabled ? payload : std::nullopt, slot);
    announce();
    if (done) done();
  });
}

void CameraCoreOverlayDocumentController::rebuildOverlayIfLoaded(int slot, std::function<void()> done) {
  if (m_overlayEnabled && isOverlayDocumentSlot(slot) && storedSlots()[slot].bookmarkData)
    return rebuildOverlay(slot, std::move(done));
  if (done) done();
}

// MARK: - Removing

void CameraCoreOverlayDocumentController::removeSelectedOverlayDocument() {
  if (!m_selectedSlot || !hasOverlayDocument(*m_selectedSlot)) return;
  ++m_generation;
  const int slot = *m_selectedSlot;
  resetOverlaySlot(slot);
  m_core.setOverlayPayload(std::nullopt, slot);
  m_selectedSlot.reset();
  selectFirstDocumentIfNeeded();
  announce();
}

void CameraCoreOverlayDocumentController::removeAllOverlayDocuments() {
  ++m_generation;
  m_isFilePickerActive = false;
  setErrorText(std::nullopt);
  auto slotList = storedSlots();
  for (int i = 0; i < kDocumentLimit; ++i) {
    m_displayNames[i].clear();
    m_imageSizes[i] = QSizeF(0, 0);
    m_layouts[i] = Docs::layoutOf(Docs::defaultSlot(i));
    slotList[i] = Docs::defaultSlot(i);
  }
  storeSlots(slotList);
  m_selectedSlot.reset();
  m_core.clearOverlays();
  announce();
}

// MARK: - Size, rotation, mirror

void CameraCoreOverlayDocumentController::setSelectedOverlaySize(double sizePercent) {
  if (!m_selectedSlot || !hasOverlayDocument(*m_selectedSlot)) return;
  const int slot = *m_selectedSlot;
  const QSizeF imageSize = m_imageSizes[slot].width() > 0 ? m_imageSizes[slot] : QSizeF(1, 1);
  const CameraCoreOverlayLayout wanted{CameraCoreOverlayLayout::clampedSizePercent(sizePercent),
                                       m_layouts[slot].originNormalized};
  applyOverlayLayout(slot, wanted.clamped(imageSize, overlayCanvasSize()));
}

void CameraCoreOverlayDocumentController::applyOverlayLayout(int slot, const CameraCoreOverlayLayout& layout) {
  if (!isOverlayDocumentSlot(slot)) return;
  m_layouts[slot] = layout;
  persistOverlayLayout(slot, layout);
  if (m_overlayEnabled && m_imageSizes[slot].width() > 0)
    m_core.updateOverlayLayout(slot, layout.sizePercent, layout.originNormalized);
  announce();
}

void CameraCoreOverlayDocumentController::engineLayoutChanged(int slot, const CameraCoreOverlayLayout& layout) {
  if (!isOverlayDocumentSlot(slot)) return;
  m_layouts[slot] = layout;
  persistOverlayLayout(slot, layout);
  announce();
}

void CameraCoreOverlayDocumentController::setSelectedOverlayRotation(double degrees) {
  if (!m_selectedSlot || !hasOverlayDocument(*m_selectedSlot)) return;
  const int slot = *m_selectedSlot;
  const double folded = CameraCoreOverlayRotation::normalizedDegrees(degrees);
  auto slotList = storedSlots();
  if (std::abs(folded - slotList[slot].rotationDegrees) <= 1e-9) return;
  // Every angle is stored; the picture is rendered once the angle has rested for 75 ms.
  const quint64 token = ++m_rotationTokens;
  m_rotationTask = token;
  slotList[slot].rotationDegrees = folded;
  storeSlots(slotList);
  std::weak_ptr<bool> alive = m_alive;
  scheduler().after(
      75,
      [this, alive, token, slot] {
        if (!alive.lock() || m_rotationTask != token) return;
        m_rotationTask.reset();
        rebuildOverlayIfLoaded(slot);
      },
      this);
}

void CameraCoreOverlayDocumentController::setSelectedOverlayFlipHorizontal(bool flip) {
  if (!m_selectedSlot || !hasOverlayDocument(*m_selectedSlot)) return;
  const int slot = *m_selectedSlot;
  auto slotList = storedSlots();
  if (slotList[slot].flipHorizontal == flip) return;
  m_rotationTask.reset();
  slotList[slot].flipHorizontal = flip;
  storeSlots(slotList);
  rebuildOverlayIfLoaded(slot);
}

// MARK: - Dragging

std::optional<int> CameraCoreOverlayDocumentController::overlaySlot(QPointF canvasPoint) const {
  if (!m_overlayEnabled) return std::nullopt;
  const QSizeF canvas = overlayCanvasSize();
  for (int slot = kDocumentLimit - 1; slot >= 0; --slot) {  // the later slot is drawn on top
    if (!(m_imageSizes[slot].width() > 0)) continue;
    if (m_layouts[slot].frame(m_imageSizes[slot], canvas).contains(canvasPoint)) return slot;
  }
  return std::nullopt;
}

CameraCoreOverlayLayout CameraCoreOverlayDocumentController::overlayLayout(int slot) const {
  if (!isOverlayDocumentSlot(slot) || slot >= m_layouts.size()) return CameraCoreOverlayLayout{0.25, QPointF(0, 0)};
  return m_layouts[slot];
}

QSizeF CameraCoreOverlayDocumentController::overlayImageSize(int slot) const {
  return isOverlayDocumentSlot(slot) ? m_imageSizes[slot] : QSizeF(0, 0);
}

void CameraCoreOverlayDocumentController::moveOverlay(int slot, QPointF originNormalized) {
  if (!isOverlayDocumentSlot(slot) || !(m_imageSizes[slot].width() > 0)) return;
  const CameraCoreOverlayLayout layout =
      CameraCoreOverlayLayout{CameraCoreOverlayLayout::clampedSizePercent(m_layouts[slot].sizePercent), originNormalized}
          .clamped(m_imageSizes[slot], overlayCanvasSize());
  m_layouts[slot] = layout;
  persistOverlayLayout(slot, layout);
  m_core.updateOverlayOrigin(slot, layout.originNormalized);
  announce();
}

// MARK: - Video loupe

bool CameraCoreOverlayDocumentController::videoLoupeEnabled() const { return m_settings.cameraCoreVideoLoupeEnabled(); }

QPointF CameraCoreOverlayDocumentController::videoLoupeCenter() const {
  return {m_settings.cameraCoreVideoLoupeCenterX(), m_settings.cameraCoreVideoLoupeCenterY()};
}

bool CameraCoreOverlayDocumentController::videoLoupeContains(QPointF canvasPoint) const {
  if (!videoLoupeEnabled()) return false;
  return CameraCoreVideoLoupe::contains(canvasPoint, videoLoupeCenter(), m_settings.cameraCoreVideoLoupeSizePercent(),
                                        overlayCanvasSize());
}

void CameraCoreOverlayDocumentController::setVideoLoupeCenter(QPointF centerNormalized) {
  const QPointF centre = CameraCoreVideoLoupe::clampedCenter(
      centerNormalized, m_settings.cameraCoreVideoLoupeSizePercent(), overlayCanvasSize());
  m_settings.setCameraCoreVideoLoupeCenterX(centre.x());
  m_settings.setCameraCoreVideoLoupeCenterY(centre.y());
  syncVideoLoupe();
}

void CameraCoreOverlayDocumentController::setVideoLoupeEnabled(bool enabled) {
  m_settings.setCameraCoreVideoLoupeEnabled(enabled);
  syncVideoLoupe();
}

void CameraCoreOverlayDocumentController::setVideoLoupeZoom(double zoom) {
  m_settings.setCameraCoreVideoLoupeZoom(CameraCoreVideoLoupe::clampedZoom(zoom));
  syncVideoLoupe();
}

void CameraCoreOverlayDocumentController::setVideoLoupeSize(double sizePercent) {
  m_settings.setCameraCoreVideoLoupeSizePercent(CameraCoreVideoLoupe::clampedSizePercent(sizePercent));
  setVideoLoupeCenter(videoLoupeCenter());
}

void CameraCoreOverlayDocumentController::syncVideoLoupe() {
  const double sizePercent = CameraCoreVideoLoupe::clampedSizePercent(m_settings.cameraCoreVideoLoupeSizePercent());
  m_core.setVideoLoupe(m_settings.cameraCoreVideoLoupeEnabled(),
                       CameraCoreVideoLoupe::clampedZoom(m_settings.cameraCoreVideoLoupeZoom()), sizePercent,
                       CameraCoreVideoLoupe::clampedCenter(videoLoupeCenter(), sizePercent, overlayCanvasSize()));
}
