#include "tools/mediastudio/media_studio_session.h"

#include "archiver/interface/archiver_store.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>

MediaStudioSession& MediaStudioSession::shared() {
  static auto* session = new MediaStudioSession(UserDefaults::standard(), std::make_unique<ArchiverStore>());
  return *session;
}

MediaStudioSession::MediaStudioSession(UserDefaults& defaults, std::unique_ptr<ArchiverStore> archiverStore,
                                       QObject* parent)
    : QObject(parent), m_defaults(defaults), m_archiverStore(std::move(archiverStore)) {}

MediaStudioSession::~MediaStudioSession() = default;

void MediaStudioSession::configure(MediaStudioMode mode, const std::optional<QStringList>& prefilledURLs,
                                   const std::optional<QList<CaptureHistoryItem>>& historyItems) {
  setMode(mode == MediaStudioMode::lastUsed ? MediaStudioMode::storedLastMode(m_defaults) : mode);
  if (prefilledURLs && !prefilledURLs->isEmpty()) {
    QStringList standardized;
    for (const QString& url : *prefilledURLs) standardized << QDir::cleanPath(QFileInfo(url).absoluteFilePath());
    m_pendingPrefilledURLs = standardized;
    emit pendingPrefilledURLsChanged();
  }
  if (historyItems && !historyItems->isEmpty()) {
    m_pendingHistoryItems = *historyItems;
    emit pendingHistoryItemsChanged();
  }
}

void MediaStudioSession::setMode(MediaStudioMode mode) {
  if (mode == MediaStudioMode::lastUsed) mode = MediaStudioMode::storedLastMode(m_defaults);
  mode.rememberAsLastMode(m_defaults);
  if (mode == m_mode) return;
  m_mode = mode;
  emit modeChanged();
}

QStringList MediaStudioSession::takePendingPrefilledURLs() {
  QStringList taken;
  taken.swap(m_pendingPrefilledURLs);
  if (!taken.isEmpty()) emit pendingPrefilledURLsChanged();
  return taken;
}

QList<CaptureHistoryItem> MediaStudioSession::takePendingHistoryItems() {
  QList<CaptureHistoryItem> taken;
  taken.swap(m_pendingHistoryItems);
  if (!taken.isEmpty()) emit pendingHistoryItemsChanged();
  return taken;
}

QString MediaStudioSession::windowTitle() const {
  const MediaStudioMode shown =
      m_mode == MediaStudioMode::lastUsed ? MediaStudioMode::storedLastMode(m_defaults) : m_mode;
  return QStringLiteral("Media Studio \u2014 ") + shown.title();
}
