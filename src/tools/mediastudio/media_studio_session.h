#pragma once

#include "history/capture_history_item.h"
#include "tools/mediastudio/media_studio_mode.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ArchiverStore;
class UserDefaults;

// The model behind the Media Studio window: the mode shown, the files and captures callers hand
// in until the matching mode takes them, and the archiver store, which lives as long as the
// session so that archive work survives closing the window. One for the process. Interface
// thread only.
class MediaStudioSession : public QObject {
  Q_OBJECT
 public:
  static MediaStudioSession& shared();
  // Tests pass their own defaults and store.
  MediaStudioSession(UserDefaults& defaults, std::unique_ptr<ArchiverStore> archiverStore, QObject* parent = nullptr);
  ~MediaStudioSession() override;

  MediaStudioMode mode() const { return m_mode; }
  const QStringList& pendingPrefilledURLs() const { return m_pendingPrefilledURLs; }
  const QList<CaptureHistoryItem>& pendingHistoryItems() const { return m_pendingHistoryItems; }
  ArchiverStore& archiverStore() const { return *m_archiverStore; }

  // Applies an opener's request: lastUsed resolved, the mode shown and remembered; non-empty
  // lists replace what is pending (standardized paths, in order), empty or absent ones keep it.
  void configure(MediaStudioMode mode, const std::optional<QStringList>& prefilledURLs = std::nullopt,
                 const std::optional<QList<CaptureHistoryItem>>& historyItems = std::nullopt);
  // The window's mode switcher: shown and remembered.
  void setMode(MediaStudioMode mode);
  // The consuming mode takes what is pending and leaves the list empty.
  QStringList takePendingPrefilledURLs();
  QList<CaptureHistoryItem> takePendingHistoryItems();

  // "Media Studio — Batch" or "Media Studio — Archive".
  QString windowTitle() const;

 signals:
  void modeChanged();
  void pendingPrefilledURLsChanged();
  void pendingHistoryItemsChanged();

 private:
  UserDefaults& m_defaults;
  std::unique_ptr<ArchiverStore> m_archiverStore;
  MediaStudioMode m_mode = MediaStudioMode::batch;
  QStringList m_pendingPrefilledURLs;
  QList<CaptureHistoryItem> m_pendingHistoryItems;
};
