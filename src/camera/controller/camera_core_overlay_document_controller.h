#pragma once

#include "camera/documents/camera_core_document_thumbnail_renderer.h"
#include "camera/model/camera_core_overlay_payload.h"
#include "camera/pipeline/camera_core_preview_presenting.h"
#include "platform/foundation/folder_bookmark.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppSettings;
class CameraCore;
class QFileSystemWatcher;
class Scheduler;

// What the document controller works with; each left empty takes its default.
struct CameraCoreOverlayDocumentCollaborators {
  // Renders a document; called on a worker. Default: the thumbnail renderer.
  std::function<CameraCoreDocumentThumbnailRenderer::Outcome(const QString& path, bool autoOrient, bool flip,
                                                              double degrees)>
      render;
  // Runs work off the main thread. Default: the global thread pool.
  std::function<void(std::function<void()>)> runInBackground;
  // A bookmark of a file (none when it cannot be made), and the file a bookmark names now.
  std::function<std::optional<QByteArray>(const QString& path)> makeBookmark;
  std::function<std::optional<FolderBookmark::Resolved>(const QByteArray& bookmark)> resolveBookmark;
  // Shows the open dialog for up to `limit` files; the answer (none: cancelled) on the main thread.
  std::function<void(int limit, const QString& prompt, const QString& message, const QStringList& contentTypes,
                     std::function<void(std::optional<QStringList>)> done)>
      showOpenPanel;
  Scheduler* scheduler = nullptr;  // null: the main one
};

// The camera controller's document side: up to three files laid over Camera 1 (slots 0…2),
// rendered on a worker, kept in step with the engine and stored in the settings with a bookmark
// of each file, restored whenever the camera configuration is applied; and the answers to the
// preview's drags of documents and the loupe. Main thread. A render result is applied only while
// the load generation it started under is still the latest, so the operation started last wins.
class CameraCoreOverlayDocumentController : public QObject, public CameraCoreOverlayInteractionTarget {
  Q_OBJECT
 public:
  static constexpr int kDocumentLimit = 3;

  using Collaborators = CameraCoreOverlayDocumentCollaborators;

  // The default bookmark functions: a file's identity and path; a bookmark resolves to the same
  // file (at its path or moved within reach), else to another file now at the stored path (stale).
  static std::optional<QByteArray> makeFileBookmark(const QString& path);
  static std::optional<FolderBookmark::Resolved> resolveFileBookmark(const QByteArray& bookmark);
  // Installed at start-up: the open dialog of controllers not given their own.
  static void installOpenPanel(decltype(Collaborators::showOpenPanel) showOpenPanel);

  CameraCoreOverlayDocumentController(CameraCore& core, AppSettings& settings, Collaborators collaborators = {},
                                      QObject* parent = nullptr);
  ~CameraCoreOverlayDocumentController() override;

  // Published state.
  std::optional<int> selectedOverlaySlotIndex() const { return m_selectedSlot; }
  QStringList overlaySlotDisplayNames() const { return m_displayNames; }
  QList<CameraCoreOverlayLayout> overlaySlotLayouts() const { return m_layouts; }
  QList<QSizeF> overlaySlotImageSizes() const { return m_imageSizes; }
  std::optional<QString> overlayErrorText() const { return m_errorText; }
  bool isOverlayLoading() const { return m_isLoading; }
  quint64 overlayLoadGeneration() const { return m_generation; }
  bool isOverlayFilePickerActive() const { return m_isFilePickerActive; }
  bool isRotationRebuildPending() const { return m_rotationTask.has_value(); }

  // Document commands.
  bool hasOverlayDocument(int slot) const;
  bool hasLoadedOverlayDocuments() const;
  int availableOverlaySlotCount() const;
  QString selectedOverlayDisplayName() const;
  void presentOverlayDocumentPicker();
  // Loads the files into the free slots (at most as many as are free); `done` runs once when all
  // loads have ended.
  void addOverlayDocuments(const QStringList& paths, std::function<void()> done = {});
  void removeSelectedOverlayDocument();
  void removeAllOverlayDocuments();
  void setSelectedOverlaySize(double sizePercent);
  void setSelectedOverlayRotation(double degrees);
  void setSelectedOverlayFlipHorizontal(bool flip);
  void setVideoLoupeEnabled(bool enabled);
  void setVideoLoupeZoom(double zoom);
  void setVideoLoupeSize(double sizePercent);
  // The loupe's settings to the engine, its centre kept so the whole lens stays on the frame.
  void syncVideoLoupe();

  // After each configuration of the engine: documents on or off as stored, the slots read again
  // and, when on, every stored document restored (`done` once it has ended).
  void applyStoredDocuments(std::function<void()> done = {});
  void reloadOverlays(std::function<void()> done = {});
  void resyncOverlaySlotsFromSettings();
  void resetOverlaySlot(int slot);

  // The preview's drags.
  bool overlayEnabled() const override { return m_overlayEnabled; }
  QSizeF overlayCanvasSize() const override;
  std::optional<int> overlaySlot(QPointF canvasPoint) const override;
  CameraCoreOverlayLayout overlayLayout(int slot) const override;
  QSizeF overlayImageSize(int slot) const override;
  void moveOverlay(int slot, QPointF originNormalized) override;
  void selectOverlaySlot(std::optional<int> slot) override;
  bool videoLoupeEnabled() const override;
  bool videoLoupeContains(QPointF canvasPoint) const override;
  void setVideoLoupeCenter(QPointF centerNormalized) override;
  QPointF videoLoupeCenter() const override;

 signals:
  void changed();

 private:
  struct LoadRequest {
    QString path;
    int slot = 0;
    bool enable = true;
    bool persistBookmark = true;
    std::optional<QByteArray> preparedBookmark;
    bool useDefaultPlacement = true;
  };
  using Outcome = CameraCoreDocumentThumbnailRenderer::Outcome;
  struct FillBatch;
  struct ReloadBatch;
  void fillNext(const std::shared_ptr<FillBatch>& batch);
  void reloadNext(const std::shared_ptr<ReloadBatch>& batch);

  Scheduler& scheduler() const;
  QList<CameraCoreOverlayDocumentSlot> storedSlots() const;
  void storeSlots(const QList<CameraCoreOverlayDocumentSlot>& slotList);
  void persistOverlayLayout(int slot, const CameraCoreOverlayLayout& layout);
  void renderInBackground(const QString& path, const CameraCoreOverlayDocumentSlot& slot,
                          std::function<void(const Outcome&)> done);
  void fillFreeSlots(QStringList paths, bool persistBookmark, std::map<QString, QByteArray> bookmarks,
                     std::function<void()> done);
  void loadOverlay(const LoadRequest& request, std::function<void(bool)> done);
  void renderPayload(int slot, quint64 generation, std::function<void(std::optional<CameraCoreOverlayPayload>)> done);
  void rebuildOverlay(int slot, std::function<void()> done = {});
  void rebuildOverlayIfLoaded(int slot, std::function<void()> done = {});
  void applyOverlayLayout(int slot, const CameraCoreOverlayLayout& layout);
  void engineLayoutChanged(int slot, const CameraCoreOverlayLayout& layout);
  void selectFirstDocumentIfNeeded();
  void setErrorText(std::optional<QString> text);
  void announce() { emit changed(); }
  // A shown document's file went away (deleted, or moved to the Trash): it leaves the picture at
  // once and the user is told, as at a start that cannot find it.
  void watchDocument(const QString& path);
  void dropUnavailableDocuments();

  CameraCore& m_core;
  AppSettings& m_settings;
  Collaborators m_collaborators;
  bool m_overlayEnabled = false;
  std::optional<int> m_selectedSlot;
  QStringList m_displayNames;
  QList<CameraCoreOverlayLayout> m_layouts;
  QList<QSizeF> m_imageSizes;
  std::optional<QString> m_errorText;
  bool m_isLoading = false;
  quint64 m_generation = 0;
  bool m_isFilePickerActive = false;
  std::optional<quint64> m_rotationTask;  // the token of the pending rotation re-render
  quint64 m_rotationTokens = 0;
  QFileSystemWatcher* m_fileWatcher = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
