#include "capture_targets/display_recording_picker_model.h"

#include "capture_targets/display_picker_result.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/displays/shareable_display_order.h"
#include "recording/manager/recording_display_file_name.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>

DisplayRecordingPickerModel::Environment DisplayRecordingPickerModel::Environment::standard() {
  Environment e;
  e.readCatalog = [] {
    DisplayCatalogRead read;
    QString error;
    std::optional<ShareableContent> content = ShareableContent::fetchBlocking(ShareableContent::kDefaultTimeoutMs, &error);
    if (!content) {
      read.error = error;
      return read;
    }
    read.displays = content->displays;
    QList<quint32> ids;
    for (const ShareableDisplay& display : content->displays) ids << display.displayID;
    read.builtInDisplayIDs = BuiltInDisplays::query(ids);
    return read;
  };
  e.screens = [] { return ScreenDescriptions::current(); };
  e.now = [] { return QDateTime::currentDateTimeUtc(); };
  e.scheduler = &Scheduler::main();
  return e;
}

DisplayRecordingPickerModel::DisplayRecordingPickerModel(AppSettings& settings, QObject* parent)
    : DisplayRecordingPickerModel(settings, Environment::standard(), parent) {}

DisplayRecordingPickerModel::DisplayRecordingPickerModel(AppSettings& settings, Environment environment, QObject* parent)
    : QObject(parent), m_settings(settings), m_env(std::move(environment)) {
  if (!m_env.scheduler) m_env.scheduler = &Scheduler::main();
  if (!m_env.now) m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
  if (!m_env.screens) m_env.screens = [] { return ScreenDescriptions::current(); };
  installObservers();
  updateRecordingExclusionsFlag();
  loadDisplays();
}

DisplayRecordingPickerModel::~DisplayRecordingPickerModel() {
  for (const QMetaObject::Connection& c : m_screenConnections) disconnect(c);
}

void DisplayRecordingPickerModel::installObservers() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const auto watchScreen = [this](QScreen* screen) {
      m_screenConnections << connect(screen, &QScreen::geometryChanged, this, [this] { scheduleRefresh(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    m_screenConnections << connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
      watchScreen(screen);
      scheduleRefresh();
    });
    m_screenConnections << connect(app, &QGuiApplication::screenRemoved, this, [this] { scheduleRefresh(); });
  }
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    switch (id) {
      case SettingId::recordingEngine:
      case SettingId::recordingFormat: refreshPredictedOutputFileNames(); break;
      case SettingId::excludeWallpaperFromRecording:
      case SettingId::excludeDockFromRecording:
      case SettingId::excludeMenuBarFromRecording:
      case SettingId::excludedAppsFromMobilityCoreRecording:
        updateRecordingExclusionsFlag();
        renewThumbnailToken();
        break;
      default: break;
    }
  });
}

const ConnectedDisplayItem* DisplayRecordingPickerModel::item(quint32 displayID) const {
  for (const ConnectedDisplayItem& card : m_displays)
    if (card.displayID == displayID) return &card;
  return nullptr;
}

// MARK: loading

void DisplayRecordingPickerModel::loadDisplays() {
  m_refreshToken = 0;
  const qint64 generation = ++m_catalogGeneration;
  if (m_displays.isEmpty() && !m_isLoadingDisplays) {
    m_isLoadingDisplays = true;
    emit changed();
  }
  QPointer<DisplayRecordingPickerModel> self(this);
  const std::function<DisplayCatalogRead()> read = m_env.readCatalog;
  QThreadPool::globalInstance()->start([self, read, generation] {
    const DisplayCatalogRead result = read ? read() : DisplayCatalogRead{std::nullopt, QStringLiteral("No display source"), {}};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, generation, result] {
          if (self) self->applyCatalog(generation, result);
        },
        Qt::QueuedConnection);
  });
}

void DisplayRecordingPickerModel::applyCatalog(qint64 generation, const DisplayCatalogRead& read) {
  if (generation != m_catalogGeneration) return;  // a newer load owns the outcome
  if (!read.displays) {
    m_displays.clear();
    m_builtInDisplayIDs.clear();
    m_loadError = read.error;
    m_isLoadingDisplays = false;
    clearSelectionIfGone();
    emit changed();
    return;
  }
  const QList<ScreenDescription> screens = m_env.screens();
  const QList<ShareableDisplay> ordered = sortedShareableDisplays(*read.displays, screens);
  QList<quint32> ids;
  for (const ShareableDisplay& display : ordered) ids << display.displayID;
  QList<ConnectedDisplayItem> cards;
  for (const ShareableDisplay& display : ordered) {
    ConnectedDisplayItem card;
    card.displayID = display.displayID;
    const QSize points = displayPointSize(display, screens);
    card.width = points.width();
    card.height = points.height();
    card.peerDisplayIDs = ids;
    card.defaultLabel = displaySizeLabel(display, screens);
    card.editableDisplayName = defaultDisplayName(display.displayID);
    card.predictedOutputFileName = predictedOutputFileName(card);
    cards << card;
  }
  m_displays = cards;
  m_builtInDisplayIDs = read.builtInDisplayIDs;
  m_loadError.reset();
  m_isLoadingDisplays = false;
  clearSelectionIfGone();
  emit changed();
  renewThumbnailToken();
}

void DisplayRecordingPickerModel::scheduleRefresh() {
  const quint64 token = ++m_refreshToken == 0 ? ++m_refreshToken : m_refreshToken;
  QPointer<DisplayRecordingPickerModel> self(this);
  m_env.scheduler->after(kRefreshDelayMs, [self, token] {
    if (self && self->m_refreshToken == token) self->loadDisplays();
  }, this);
}

void DisplayRecordingPickerModel::clearSelectionIfGone() {
  if (m_selectedDisplayID && !item(*m_selectedDisplayID)) m_selectedDisplayID.reset();
}

void DisplayRecordingPickerModel::renewThumbnailToken() {
  m_thumbnailRefreshToken = QUuid::createUuid();
  emit thumbnailRefreshTokenChanged();
}

// MARK: selection and names

void DisplayRecordingPickerModel::select(quint32 displayID) {
  if (!item(displayID) || m_selectedDisplayID == displayID) return;
  m_selectedDisplayID = displayID;
  emit changed();
}

void DisplayRecordingPickerModel::clearSelection() {
  if (!m_selectedDisplayID) return;
  m_selectedDisplayID.reset();
  emit changed();
}

void DisplayRecordingPickerModel::setEditableDisplayName(const QString& name, quint32 displayID) {
  for (ConnectedDisplayItem& card : m_displays) {
    if (card.displayID != displayID) continue;
    if (card.editableDisplayName == name) return;
    card.editableDisplayName = name;
    emit changed();
    return;
  }
}

void DisplayRecordingPickerModel::commitEditableDisplayName(quint32 displayID) {
  for (ConnectedDisplayItem& card : m_displays) {
    if (card.displayID != displayID) continue;
    QString name = card.editableDisplayName.trimmed();
    if (name.isEmpty()) name = defaultDisplayName(displayID);
    if (card.editableDisplayName != name) {
      card.editableDisplayName = name;
      emit changed();
    }
    return;
  }
}

std::optional<DisplayPickerResult> DisplayRecordingPickerModel::selectionResult() const {
  if (!m_selectedDisplayID || !item(*m_selectedDisplayID)) return std::nullopt;
  return DisplayPickerResult{*m_selectedDisplayID, std::nullopt};
}

QString DisplayRecordingPickerModel::selectionSummary() const {
  if (m_selectedDisplayID) return QStringLiteral("Selected: 1 display");
  const qsizetype n = m_displays.size();
  return QStringLiteral("Connected: ") + QString::number(n) + (n == 1 ? QStringLiteral(" display") : QStringLiteral(" displays"));
}

QString DisplayRecordingPickerModel::defaultDisplayName(quint32 displayID) const {
  const QList<ScreenDescription> screens = m_env.screens();
  if (const ScreenDescription* screen = screenOfDisplay(displayID, screens)) {
    const QString name = screen->name.trimmed();
    if (!name.isEmpty()) return name;
  }
  return QStringLiteral("Display");
}

QString DisplayRecordingPickerModel::predictedOutputFileName(const ConnectedDisplayItem& card) const {
  const QString prefix =
      m_settings.recordingEngine() == QLatin1String("appcore") ? QStringLiteral("Quillora_AppCore_") : QStringLiteral("Quillora_");
  const QString segment =
      recordingDisplayFileNameSegment(card.displayID, defaultDisplayName(card.displayID), m_env.screens());
  const QString stamp = m_env.now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'"));
  const QString extension = outputExtension(m_settings.recordingFormat());
  return prefix + segment + QLatin1Char('_') + QString::number(card.displayID) + QLatin1Char('_') + stamp + QLatin1Char('.') + extension;
}

QString DisplayRecordingPickerModel::outputExtension(const QString& recordingFormat) {
  return recordingFormat.trimmed().toLower().startsWith(QLatin1String("mp4")) ? QStringLiteral("mp4") : QStringLiteral("mov");
}

void DisplayRecordingPickerModel::refreshPredictedOutputFileNames() {
  bool any = false;
  for (ConnectedDisplayItem& card : m_displays) {
    const QString name = predictedOutputFileName(card);
    if (name == card.predictedOutputFileName) continue;
    card.predictedOutputFileName = name;
    any = true;
  }
  if (any) emit changed();
}

void DisplayRecordingPickerModel::updateRecordingExclusionsFlag() {
  const bool active = !m_settings.excludedAppsFromMobilityCoreRecording().isEmpty() ||
                      m_settings.excludeWallpaperFromRecording() || m_settings.excludeDockFromRecording() ||
                      m_settings.excludeMenuBarFromRecording();
  if (active == m_hasActiveRecordingExclusions) return;
  m_hasActiveRecordingExclusions = active;
  emit changed();
}
