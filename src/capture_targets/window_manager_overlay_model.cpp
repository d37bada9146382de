#include "capture_targets/window_manager_overlay_model.h"

#include "capture/screenshot/window_preview_capture.h"
#include "capture_targets/capturable_window_catalog.h"
#include "capture_targets/picker_desktop_still.h"
#include "capture_targets/quillora_own_window_recording_resolver.h"
#include "platform/desktop/workspace_notices.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QSet<quint32> idsOf(const QList<CapturableWindowItem>& items) {
  QSet<quint32> ids;
  for (const CapturableWindowItem& item : items) ids.insert(item.id);
  return ids;
}

const CapturableWindowItem* findItem(const QList<CapturableWindowItem>& items, quint32 id) {
  for (const CapturableWindowItem& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

}  // namespace

WindowManagerOverlayModelEnvironment WindowManagerOverlayModelEnvironment::standard() {
  WindowManagerOverlayModelEnvironment e;
  e.load = [](const LoadRequest& request, std::function<void(LoadResult)> done) {
    auto finish = [request, done](CapturableWindowCatalogResult result) {
      LoadResult out;
      out.items = std::move(result.items);
      out.scWindowsByID = std::move(result.scWindowsByID);
      // Our own windows are listed on the main thread (they are widgets of this process).
      if (!request.registration)
        out.ownWindows = QuilloraOwnWindowRecordingResolver::ownAppWindows(
            request.context == WindowSelectionEligibility::Context::mobilityCoreRecording, request.excludedWindowIDs);
      done(std::move(out));
    };
    if (request.registration)
      CapturableWindowCatalog::loadRegistrationPick(request.context, request.excludedWindowIDs, finish);
    else
      CapturableWindowCatalog::load(request.context, request.supportsGameClientWindows,
                                    request.includeExpandedRecordingWindows, request.excludedWindowIDs, finish);
  };
  e.onScreenTitles = &WindowPreviewCapture::onScreenTitles;
  e.windowDescription = [](quint32 id) -> std::optional<WindowListEntry> {
    const WindowEligibilityEnvironment env = WindowSelectionEligibility::environment();
    return env.windowDescription ? env.windowDescription(id) : std::nullopt;
  };
  e.isEligible = [](const WindowListEntry& entry, WindowSelectionEligibility::Context context, bool admitGameClients) {
    return WindowSelectionEligibility::filterWindowInfos(entry, context, qint32(QCoreApplication::applicationPid()),
                                                         admitGameClients, false);
  };
  e.isBackgroundOnlyAppWindowID = &WindowInfoRules::isBackgroundOnlyAppWindowID;
  e.isOwnApplicationExcluded = &QuilloraOwnWindowRecordingResolver::isOwnApplicationExcluded;
  e.isPickableOwnWindow = [](const WindowListEntry& entry) {
    return QuilloraOwnWindowRecordingResolver::isPickableOwnWindow(entry, {});
  };
  e.capturer = WindowPickerThumbnailLoader::Capturer::standard();
  e.scheduler = &Scheduler::main();
  e.center = &NotificationCenter::defaultCenter();
  e.workspaceCenter = &WorkspaceNotices::center();
  e.defaults = &UserDefaults::standard();
  return e;
}

WindowManagerOverlayModel::WindowManagerOverlayModel(const WindowManagerOverlaySession& session,
                                                     Environment environment, QObject* parent)
    : QObject(parent), m_session(session), m_env(std::move(environment)) {
  if (!m_env.scheduler) m_env.scheduler = &Scheduler::main();
  if (!m_env.center) m_env.center = &NotificationCenter::defaultCenter();
  if (!m_env.workspaceCenter) m_env.workspaceCenter = m_env.center;
  if (!m_env.defaults) m_env.defaults = &UserDefaults::standard();
  m_isSelectionSidePanelCollapsed = m_env.defaults->boolOr(kSidePanelCollapsedKey, false);
  if (std::shared_ptr<PickerDesktopStill> still = m_env.desktopStill) {
    m_env.capturer.desktopCut = [still](const QRect& frame, int maxPixels) -> std::optional<QImage> {
      const StillPicture picture = still->wait(StillSource::forSession().answerTimeoutMs());
      if (!picture.ok()) return std::nullopt;
      QImage cut = PickerDesktopStill::cut(picture.image, frame, maxPixels);
      if (cut.isNull()) return std::nullopt;
      return cut;
    };
  }
  m_thumbnailLoader = std::make_unique<WindowPickerThumbnailLoader>(m_env.capturer, *m_env.scheduler);
  connect(m_thumbnailLoader.get(), &WindowPickerThumbnailLoader::changed, this, &WindowManagerOverlayModel::changed);
  refreshCatalog(true, false, std::nullopt);
  installObservers();
}

WindowManagerOverlayModel::~WindowManagerOverlayModel() {
  // Observers go first, so nothing reaches a half-destroyed model; pending work items and the
  // load's completion find the model gone (their context and weak pointer).
  m_observers.reset();
  m_workspaceObservers.reset();
}

void WindowManagerOverlayModel::shutDown() {
  m_observers.reset();
  m_workspaceObservers.reset();
  ++m_catalogGeneration;  // a load still running applies nothing
  m_refreshWorkItem = 0;
  m_thumbnailFlushWorkItem = 0;
  m_env.load = nullptr;
}

void WindowManagerOverlayModel::installObservers() {
  QPointer<WindowManagerOverlayModel> self(this);
  m_observers = std::make_unique<NotificationObserverSet>(*m_env.center);
  m_workspaceObservers = std::make_unique<NotificationObserverSet>(*m_env.workspaceCenter);
  const auto debounced = [self](bool fullReset) {
    return [self, fullReset](const Notification&) {
      if (self) self->scheduleDebouncedRefresh(fullReset, std::nullopt);
    };
  };
  m_workspaceObservers->add(WorkspaceNotices::kDidActivateApplication, [self](const Notification& n) {
    if (!self) return;
    const bool pickerOpen = self->m_env.isPickerOpen && self->m_env.isPickerOpen();
    std::optional<qint32> pid;
    if (n.userInfo.contains(QStringLiteral("pid"))) pid = n.userInfo.value(QStringLiteral("pid")).toInt();
    // Our own activation is the picker coming forward, not a change worth a reload.
    if (pickerOpen && pid && *pid == qint32(QCoreApplication::applicationPid())) return;
    self->scheduleDebouncedRefresh(false, pid);
  });
  m_workspaceObservers->add(WorkspaceNotices::kActiveSpaceDidChange, debounced(false));
  m_observers->add(WorkspaceNotices::kScreenParametersDidChange, debounced(false));
  m_observers->add(QStringLiteral("AppSettingsChanged"), [self](const Notification&) {
    if (!self) return;
    self->scheduleDebouncedRefresh(false, std::nullopt);
    self->scheduleThumbnailInvalidation(idsOf(self->m_ownAppWindows));
  });
  m_observers->add(QStringLiteral("UserRecognizedGameClientsChanged"), debounced(true));
  m_observers->add(QuilloraOwnWindowRecordingResolver::kOwnWindowsVisibilityChanged, debounced(false));
  m_observers->add(QStringLiteral("QuilloraSettingsTabChanged"), [self](const Notification&) {
    if (!self || !self->m_env.isPickerOpen || !self->m_env.isPickerOpen()) return;
    self->scheduleDebouncedRefresh(false, std::nullopt);
    self->scheduleThumbnailInvalidation(idsOf(self->m_ownAppWindows));
  });
  const auto contextual = [self](WindowSelectionEligibility::Context context) {
    return [self, context](const Notification&) {
      if (self && self->m_session.eligibilityContext() == context) self->scheduleDebouncedRefresh(true, std::nullopt);
    };
  };
  m_observers->add(QStringLiteral("WindowCaptureExclusionsChanged"),
                   contextual(WindowSelectionEligibility::Context::windowCapture));
  m_observers->add(QStringLiteral("MobilityCoreRecordingExclusionChanged"),
                   contextual(WindowSelectionEligibility::Context::mobilityCoreRecording));
}

void WindowManagerOverlayModel::setSelectedWindowIDs(const QList<quint32>& ids) {
  if (ids == m_selectedWindowIDs) return;
  m_selectedWindowIDs = ids;
  emit changed();
}

void WindowManagerOverlayModel::setMicSelectionIndex(int index) {
  if (index == m_micSelectionIndex) return;
  m_micSelectionIndex = index;
  emit changed();
}

void WindowManagerOverlayModel::setFocusedWindowIndex(int index) {
  if (index == m_focusedWindowIndex) return;
  m_focusedWindowIndex = index;
  emit changed();
}

void WindowManagerOverlayModel::setRecordingPickShowAllWindows(bool on) {
  if (on == m_recordingPickShowAllWindows) return;
  m_recordingPickShowAllWindows = on;
  emit changed();
}

void WindowManagerOverlayModel::setWindowSearchText(const QString& text) {
  if (text == m_windowSearchText) return;
  m_windowSearchText = text;
  m_focusedWindowIndex = -1;
  emit changed();
}

void WindowManagerOverlayModel::setSelectionSidePanelCollapsed(bool collapsed) {
  m_env.defaults->set(kSidePanelCollapsedKey, collapsed);
  if (collapsed == m_isSelectionSidePanelCollapsed) return;
  m_isSelectionSidePanelCollapsed = collapsed;
  emit changed();
}

void WindowManagerOverlayModel::resetSelectionSidePanelCollapsed() {
  if (m_isSelectionSidePanelCollapsed) setSelectionSidePanelCollapsed(false);
  m_env.defaults->remove(kSidePanelCollapsedKey);
}

// MARK: loading

QString WindowManagerOverlayModel::thumbnailFailureNotice(quint32 windowID) const {
  if (!m_env.desktopStill || !m_thumbnailLoader->failedWindowIDs().contains(windowID)) return {};
  return m_env.desktopStill->failureNotice().value_or(QString());
}

void WindowManagerOverlayModel::refreshCatalog(bool fullReset, bool refreshThumbnails,
                                               std::optional<qint32> activatedPID) {
  const int generation = ++m_catalogGeneration;
  // Only the user's Refresh asks for thumbnails anew: it asks the desktop once more after an
  // answer that was no picture, unless that answer was a refusal.
  if (refreshThumbnails && m_env.desktopStill) m_env.desktopStill->askAgain();
  if (fullReset) {
    m_thumbnailLoader->reset();
    m_lastKnownTitlesByWindowID.clear();
  }
  if (m_windows.isEmpty() && m_ownAppWindows.isEmpty() && !m_isLoadingCatalog) {
    m_isLoadingCatalog = true;
    emit changed();
  }
  Environment::LoadRequest request;
  request.registration = m_session.kind == WindowManagerOverlaySession::Kind::registerGameClientPick;
  request.context = m_session.eligibilityContext();
  switch (m_session.kind) {
    case WindowManagerOverlaySession::Kind::singleScreenshot:
    case WindowManagerOverlaySession::Kind::multiScreenshot: request.supportsGameClientWindows = true; break;
    case WindowManagerOverlaySession::Kind::singleRecording:
      request.supportsGameClientWindows = m_session.supportsGameClientWindows;
      break;
    default: request.supportsGameClientWindows = false; break;
  }
  request.includeExpandedRecordingWindows = m_session.isGameWindowMode() && m_recordingPickShowAllWindows;
  if (m_env.pickerPanelWindowID)
    if (auto panel = m_env.pickerPanelWindowID()) request.excludedWindowIDs.insert(*panel);
  if (!m_env.load) return;
  QPointer<WindowManagerOverlayModel> self(this);
  m_env.load(request, [self, generation, fullReset, refreshThumbnails, activatedPID](Environment::LoadResult result) {
    // A superseded load (a newer refresh started meanwhile) applies nothing.
    if (!self || self->m_catalogGeneration != generation) return;
    self->finishLoad(std::move(result), fullReset, refreshThumbnails, activatedPID);
  });
}

void WindowManagerOverlayModel::finishLoad(Environment::LoadResult result, bool fullReset, bool refreshThumbnails,
                                           std::optional<qint32> activatedPID) {
  applyLoadResult(std::move(result), fullReset);
  const QList<quint32> listed = listedWindowIDs();
  if (refreshThumbnails) scheduleThumbnailInvalidation(QSet<quint32>(listed.begin(), listed.end()));
  if (activatedPID) {
    QSet<quint32> owned;
    for (const auto* list : {&m_ownAppWindows, &m_windows})
      for (const CapturableWindowItem& item : *list)
        if (item.ownerPID == *activatedPID) owned.insert(item.id);
    scheduleThumbnailInvalidation(owned);
  }
  const QSet<quint32> listedSet(listed.begin(), listed.end());
  const QHash<quint32, QString> titles = m_env.onScreenTitles ? m_env.onScreenTitles(listedSet) : QHash<quint32, QString>();
  QHash<quint32, QString> known;
  for (quint32 id : listed) known.insert(id, titles.value(id));
  m_lastKnownTitlesByWindowID = known;
  m_isLoadingCatalog = false;
  const int visible = int(filteredOwnAppWindows().size() + filteredWindows().size());
  if (m_focusedWindowIndex >= visible) m_focusedWindowIndex = visible - 1;
  QList<quint32> kept;
  const auto context = m_session.eligibilityContext();
  for (quint32 id : m_selectedWindowIDs)
    if (m_session.isGameWindowMode() ? isListed(id) : isStillSelectable(id, context)) kept << id;
  m_selectedWindowIDs = kept;
  emit changed();
}

void WindowManagerOverlayModel::applyLoadResult(Environment::LoadResult result, bool fullReset) {
  const QSet<quint32> own = idsOf(result.ownWindows);
  result.items.erase(std::remove_if(result.items.begin(), result.items.end(),
                                    [&](const CapturableWindowItem& item) { return own.contains(item.id); }),
                     result.items.end());
  for (quint32 id : own) result.scWindowsByID.remove(id);

  if (!fullReset) {
    const CapturableWindowCatalogDiff others = CapturableWindowCatalog::diff(m_windows, result.items);
    const CapturableWindowCatalogDiff ours = CapturableWindowCatalog::diff(m_ownAppWindows, result.ownWindows);
    const QSet<quint32> removed = others.removedIDs | ours.removedIDs;
    const QSet<quint32> changedIDs =
        others.frameChangedIDs | ours.frameChangedIDs | others.titleChangedIDs | ours.titleChangedIDs;
    m_thumbnailLoader->forget(removed);
    for (quint32 id : removed) m_lastKnownTitlesByWindowID.remove(id);
    scheduleThumbnailInvalidation(changedIDs);
    m_thumbnailLoader->updateShareableWindows(result.scWindowsByID, removed);
    m_scWindowsByID = result.scWindowsByID;
    m_windows = result.items;
    m_ownAppWindows = result.ownWindows;
    for (const auto* added : {&others.added, &ours.added})
      for (const CapturableWindowItem& item : *added)
        if (!m_thumbnailLoader->thumbnail(item.id)) m_thumbnailLoader->request(item.id, false);
    return;
  }
  m_scWindowsByID = result.scWindowsByID;
  m_thumbnailLoader->setShareableWindows(m_scWindowsByID);
  m_windows = result.items;
  m_ownAppWindows = result.ownWindows;
  for (quint32 id : listedWindowIDs())
    if (!m_thumbnailLoader->thumbnail(id)) m_thumbnailLoader->request(id, false);
}

void WindowManagerOverlayModel::scheduleDebouncedRefresh(bool fullReset, std::optional<qint32> activatedPID) {
  if (fullReset) m_pendingDebouncedRefresh.fullReset = true;
  if (activatedPID) m_pendingDebouncedRefresh.activatedPID = activatedPID;
  const quint64 item = ++m_workItems;
  m_refreshWorkItem = item;
  const PendingDebouncedRefresh pending = m_pendingDebouncedRefresh;
  m_env.scheduler->after(kDebounceMs, [this, item, pending] {
    if (m_refreshWorkItem != item) return;  // replaced by a later request
    m_refreshWorkItem = 0;
    m_pendingDebouncedRefresh = {};
    refreshCatalog(pending.fullReset, false, pending.activatedPID);
  }, this);
}

void WindowManagerOverlayModel::pollWindowTitles() {
  const QList<quint32> listed = listedWindowIDs();
  if (listed.isEmpty() || !m_env.onScreenTitles) return;
  const QHash<quint32, QString> titles = m_env.onScreenTitles(QSet<quint32>(listed.begin(), listed.end()));
  QSet<quint32> changedIDs;
  for (quint32 id : listed) {
    const QString now = titles.value(id);
    if (now != m_lastKnownTitlesByWindowID.value(id)) changedIDs.insert(id);
    m_lastKnownTitlesByWindowID.insert(id, now);
  }
  scheduleThumbnailInvalidation(changedIDs);
}

void WindowManagerOverlayModel::scheduleThumbnailInvalidation(const QSet<quint32>& windowIDs) {
  if (windowIDs.isEmpty()) return;
  m_pendingThumbnailInvalidations |= windowIDs;
  const quint64 item = ++m_workItems;
  m_thumbnailFlushWorkItem = item;
  m_env.scheduler->after(kThumbnailFlushMs, [this, item] {
    if (m_thumbnailFlushWorkItem != item) return;
    m_thumbnailFlushWorkItem = 0;
    const QSet<quint32> due = std::exchange(m_pendingThumbnailInvalidations, {});
    if (!due.isEmpty()) m_thumbnailLoader->invalidate(due);
  }, this);
}

// MARK: selection

std::optional<int> WindowManagerOverlayModel::selectionNumber(quint32 windowID) const {
  const int index = int(m_selectedWindowIDs.indexOf(windowID));
  if (index < 0) return std::nullopt;
  return index + 1;
}

bool WindowManagerOverlayModel::canSelectMore(quint32 windowID) const {
  if (isSelected(windowID)) return false;
  if (!m_session.isMulti() || m_session.maxCount == 1) return true;
  return m_selectedWindowIDs.size() < m_session.maxCount;
}

void WindowManagerOverlayModel::toggleSelection(quint32 windowID) {
  if (isSelected(windowID)) {
    deselect(windowID);
    return;
  }
  if (!m_session.isMulti() || m_session.maxCount == 1) {
    setSelectedWindowIDs({windowID});
    return;
  }
  if (!canSelectMore(windowID)) return;
  m_selectedWindowIDs.append(windowID);
  clampMicSelectionIndex();
  emit changed();
}

void WindowManagerOverlayModel::deselect(quint32 windowID) {
  m_selectedWindowIDs.removeAll(windowID);
  clampMicSelectionIndex();
  emit changed();
}

void WindowManagerOverlayModel::clampMicSelectionIndex() {
  const int count = int(m_selectedWindowIDs.size());
  const int clamped = count == 0 ? 1 : qMin(count, qMax(m_micSelectionIndex, 1));
  setMicSelectionIndex(clamped);
}

void WindowManagerOverlayModel::moveSelection(int from, int to) {
  const int n = int(m_selectedWindowIDs.size());
  if (from < 0 || from >= n || to < 0 || to >= n || qAbs(from - to) != 1) return;
  m_selectedWindowIDs.swapItemsAt(from, to);
  emit changed();
}

bool WindowManagerOverlayModel::isListed(quint32 windowID) const {
  return findItem(m_windows, windowID) || findItem(m_ownAppWindows, windowID);
}

bool WindowManagerOverlayModel::isOwnWindow(quint32 windowID) const {
  return findItem(m_ownAppWindows, windowID) != nullptr;
}

bool WindowManagerOverlayModel::ownWindowAcceptable(quint32 windowID) const {
  const bool forRecording =
      m_session.eligibilityContext() == WindowSelectionEligibility::Context::mobilityCoreRecording;
  if (m_env.isOwnApplicationExcluded && m_env.isOwnApplicationExcluded(forRecording)) return false;
  const std::optional<WindowListEntry> entry = m_env.windowDescription ? m_env.windowDescription(windowID) : std::nullopt;
  return entry && m_env.isPickableOwnWindow && m_env.isPickableOwnWindow(*entry);
}

bool WindowManagerOverlayModel::dropsBackgroundOnly() const {
  return m_session.kind == WindowManagerOverlaySession::Kind::multiRecording ||
         (m_session.kind == WindowManagerOverlaySession::Kind::singleRecording && !m_session.isGameWindowMode());
}

bool WindowManagerOverlayModel::otherWindowAcceptable(quint32 windowID,
                                                      WindowSelectionEligibility::Context context) const {
  if (m_session.kind == WindowManagerOverlaySession::Kind::registerGameClientPick)
    return findItem(m_windows, windowID) != nullptr;
  bool admitGameClients = true;
  if (dropsBackgroundOnly()) {
    if (m_env.isBackgroundOnlyAppWindowID && m_env.isBackgroundOnlyAppWindowID(windowID)) return false;
    admitGameClients = false;
  }
  const std::optional<WindowListEntry> entry = m_env.windowDescription ? m_env.windowDescription(windowID) : std::nullopt;
  return entry && m_env.isEligible && m_env.isEligible(*entry, context, admitGameClients);
}

bool WindowManagerOverlayModel::isStillSelectable(quint32 windowID, WindowSelectionEligibility::Context context) const {
  if (isOwnWindow(windowID)) {
    const bool forRecording = context == WindowSelectionEligibility::Context::mobilityCoreRecording;
    if (m_env.isOwnApplicationExcluded && m_env.isOwnApplicationExcluded(forRecording)) return false;
    const std::optional<WindowListEntry> entry =
        m_env.windowDescription ? m_env.windowDescription(windowID) : std::nullopt;
    return entry && m_env.isPickableOwnWindow && m_env.isPickableOwnWindow(*entry);
  }
  return otherWindowAcceptable(windowID, context);
}

std::optional<QList<quint32>> WindowManagerOverlayModel::resolvedSelection() const {
  const auto context = m_session.eligibilityContext();
  QList<quint32> kept;
  for (quint32 id : m_selectedWindowIDs) {
    const bool ok = isOwnWindow(id) ? ownWindowAcceptable(id) : otherWindowAcceptable(id, context);
    if (!ok) continue;
    if (dropsBackgroundOnly() && m_env.isBackgroundOnlyAppWindowID && m_env.isBackgroundOnlyAppWindowID(id)) continue;
    kept << id;
  }
  if (kept.isEmpty()) return std::nullopt;
  if (m_session.isMulti() && m_session.maxCount != 1) return kept;
  return QList<quint32>{kept.first()};
}

int WindowManagerOverlayModel::gameWindowSelectionStatus() const {
  if (!m_session.isGameWindowMode()) return 0;
  if (m_selectedWindowIDs.size() == 1) {
    const quint32 id = m_selectedWindowIDs.first();
    if (!isListed(id)) return 0;
    return isStillSelectable(id, m_session.eligibilityContext()) ? 1 : 2;
  }
  return m_selectedWindowIDs.isEmpty() ? 0 : 1;
}

// MARK: lists

bool WindowManagerOverlayModel::matchesSearch(const CapturableWindowItem& item, const QString& text) {
  const QString query = text.trimmed().toLower();
  if (query.isEmpty()) return true;
  for (const QString* field : {&item.windowDisplayTitle, &item.title, &item.appDisplayName, &item.ownerName})
    if (field->toLower().contains(query)) return true;
  return false;
}

QList<CapturableWindowItem> WindowManagerOverlayModel::filteredWindows() const {
  QList<CapturableWindowItem> out;
  for (const CapturableWindowItem& item : m_windows)
    if (matchesSearch(item, m_windowSearchText)) out << item;
  return out;
}

QList<CapturableWindowItem> WindowManagerOverlayModel::filteredOwnAppWindows() const {
  QList<CapturableWindowItem> out;
  for (const CapturableWindowItem& item : m_ownAppWindows)
    if (matchesSearch(item, m_windowSearchText)) out << item;
  return out;
}

QList<quint32> WindowManagerOverlayModel::listedWindowIDs() const {
  QList<quint32> ids;
  for (const CapturableWindowItem& item : m_ownAppWindows) ids << item.id;
  for (const CapturableWindowItem& item : m_windows) ids << item.id;
  return ids;
}

QString WindowManagerOverlayModel::displayTitle(quint32 windowID) const {
  if (const auto* item = findItem(m_windows, windowID)) return item->listTitle;
  if (const auto* item = findItem(m_ownAppWindows, windowID)) return item->listTitle;
  return QStringLiteral("Window ") + QString::number(windowID);
}
