#include "settings_window/cardwindows/settings_windows_manager_model.h"

#include "platform/foundation/notification_center.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_parked_companions_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <algorithm>

using Kind = SettingsWindowsManagerKind;
using ItemID = SettingsWindowsManagerItemID;
using Entry = SettingsWindowsManagerEntry;

SettingsWindowsManagerItemID SettingsWindowsManagerItemID::slice(SettingsPopoutCardID card) {
  return {Kind::slice, SettingsPopoutCardIDs::rawValue(card)};
}

SettingsWindowsManagerItemID SettingsWindowsManagerItemID::parkedCard(SettingsPopoutCardID card) {
  return {Kind::parkedCard, SettingsPopoutCardIDs::rawValue(card)};
}

std::optional<SettingsPopoutCardID> SettingsWindowsManagerItemID::card() const {
  if (kind != Kind::slice && kind != Kind::parkedCard) return std::nullopt;
  return SettingsPopoutCardIDs::fromRawValue(key);
}

namespace SettingsWindowsManagerSections {

const QList<SettingsWindowsManagerSection>& allCases() {
  using S = SettingsWindowsManagerSection;
  static const QList<S> cases = {S::fullSettings, S::settingsSections, S::settingsSlices, S::related};
  return cases;
}

std::optional<SettingsWindowsManagerSection> fromRawValue(int raw) {
  if (raw < 0 || raw > 3) return std::nullopt;
  return SettingsWindowsManagerSection(raw);
}

SettingsWindowsManagerSection of(const ItemID& id) {
  switch (id.kind) {
    case Kind::fullSettings:
      return SettingsWindowsManagerSection::fullSettings;
    case Kind::settingsSections:
      return SettingsWindowsManagerSection::settingsSections;
    case Kind::slice:
    case Kind::parkedCard:
      return SettingsWindowsManagerSection::settingsSlices;
    default:
      return SettingsWindowsManagerSection::related;
  }
}

QString title(SettingsWindowsManagerSection section) {
  switch (section) {
    case SettingsWindowsManagerSection::fullSettings:
      return QStringLiteral("Full Settings");
    case SettingsWindowsManagerSection::settingsSections:
      return QStringLiteral("Settings Sections");
    case SettingsWindowsManagerSection::settingsSlices:
      return QStringLiteral("Settings Slices");
    case SettingsWindowsManagerSection::related:
      break;
  }
  return QStringLiteral("Related");
}

}  // namespace SettingsWindowsManagerSections

namespace {

struct GuideLook {
  const char* symbol;
  const char* tint;
};

const QHash<QString, GuideLook>& guideLooks() {
  static const QHash<QString, GuideLook> looks = {
      {QStringLiteral("screenshotFormat"), {"doc.fill", "blue"}},
      {QStringLiteral("screenshotAvailability"), {"camera.fill", "blue"}},
      {QStringLiteral("engineComparison"), {"cpu", "red"}},
      {QStringLiteral("displayQualitySingle"), {"display", "teal"}},
      {QStringLiteral("displayQualityMulti"), {"display.2", "teal"}},
      {QStringLiteral("allDisplaysAudio"), {"speaker.wave.2", "teal"}},
      {QStringLiteral("toolkitComponents"), {"square.grid.2x2", "blue"}},
      {QStringLiteral("quitProtection"), {"lock.shield.fill", "indigo"}},
      {QStringLiteral("openSourceLicenses"), {"doc.text.fill", "green"}},
      {QStringLiteral("privacyAndCredits"), {"hand.raised.fill", "green"}},
      {QStringLiteral("quilloraFeatures"), {"list.bullet.rectangle", "green"}},
      {QStringLiteral("quickSetup"), {"wand.and.stars", "red"}},
      {QStringLiteral("appCoreAudioEducation"), {"waveform", "teal"}},
      {QStringLiteral("audioTroubleshooting"), {"speaker.wave.2", "teal"}},
      {QStringLiteral("audioDeviceChooser"), {"mic.fill", "teal"}},
      {QStringLiteral("perAppMicTagLibrary"), {"mic.fill", "teal"}},
      {QStringLiteral("perAppMicTagAssignment"), {"mic.fill", "teal"}},
      {QStringLiteral("recordingExclusionRemove"), {"minus.circle.fill", "orange"}},
      {QStringLiteral("appCoreGamesGuide"), {"gamecontroller.fill", "purple"}},
      {QStringLiteral("runningLaunchers"), {"app.badge", "purple"}},
      {QStringLiteral("floatingToolkitLook"), {"square.grid.2x2", "blue"}},
      {QStringLiteral("webCaptureBrowserTheme"), {"photo.on.rectangle.angled", "teal"}},
      {QStringLiteral("cameraCoreCaptureSettings"), {"camera.filters", "purple"}},
      {QStringLiteral("usingRecordingBrowser"), {"macwindow.on.rectangle", "teal"}},
      {QStringLiteral("webCaptureBrowserWindowsAndTabs"), {"macwindow.on.rectangle", "teal"}},
      {QStringLiteral("settingsWindowStyle"), {"macwindow.on.rectangle", "blue"}},
      {QStringLiteral("windowCaptureExclusionRemove"), {"minus.circle.fill", "orange"}},
      {QStringLiteral("diagnosticsExport"), {"stethoscope", "indigo"}},
      {QStringLiteral("capturePreview"), {"photo", "blue"}},
      {QStringLiteral("captureRename"), {"pencil", "blue"}},
      {QStringLiteral("captureDelete"), {"trash", "orange"}},
      {QStringLiteral("captureConvertRecording"), {"film", "red"}},
      {QStringLiteral("captureConvertScreenshot"), {"photo", "blue"}},
      {QStringLiteral("webCapturePreview"), {"globe", "teal"}},
      {QStringLiteral("webCaptureRename"), {"pencil", "teal"}},
      {QStringLiteral("webCaptureDelete"), {"trash", "orange"}},
      {QStringLiteral("webCaptureConvert"), {"globe", "teal"}},
      {QStringLiteral("batchCaptureHistoryPicker"), {"clock.arrow.circlepath", "purple"}},
      {QStringLiteral("aboutUninstall"), {"trash", "orange"}},
      {QStringLiteral("magnifierControls"), {"magnifyingglass.circle", "blue"}},
      {QStringLiteral("featureNavAppBehavior"), {"bell.fill", "orange"}},
      {QStringLiteral("featureNavSettingsSections"), {"list.bullet.rectangle", "green"}},
      {QStringLiteral("featureNavAppearance"), {"paintpalette.fill", "blue"}},
      {QStringLiteral("featureNavBuriedTools"), {"eye.slash", "teal"}},
      {QStringLiteral("featureNavRecordingDepth"), {"record.circle", "red"}},
  };
  return looks;
}

QColor namedColor(const QString& name) {
  static const QHash<QString, QColor (*)()> colors = {
      {QStringLiteral("blue"), SystemColors::blue},     {QStringLiteral("indigo"), SystemColors::indigo},
      {QStringLiteral("pink"), SystemColors::pink},     {QStringLiteral("green"), SystemColors::green},
      {QStringLiteral("teal"), SystemColors::teal},     {QStringLiteral("mint"), SystemColors::mint},
      {QStringLiteral("red"), SystemColors::red},       {QStringLiteral("orange"), SystemColors::orange},
      {QStringLiteral("purple"), SystemColors::purple},
  };
  const auto found = colors.constFind(name);
  return found != colors.cend() ? (*found)() : SystemColors::blue();
}

struct KindLook {
  const char* title;
  const char* symbol;
  const char* tint;
};

KindLook kindLook(Kind kind) {
  switch (kind) {
    case Kind::fullSettings: return {"Settings", "gearshape", "blue"};
    case Kind::settingsSections: return {"Settings Sections", "list.bullet.rectangle", "blue"};
    case Kind::diagnostics: return {"Diagnostics", "stethoscope", "indigo"};
    case Kind::toolsLauncher: return {"Quillora Tools", "shippingbox", "pink"};
    case Kind::quickActions: return {"Quick Actions", "rectangle.grid.2x2", "blue"};
    case Kind::textToSpeech: return {"Text to Speech", "speaker.wave.2.circle", "green"};
    case Kind::appCoreAudioOnly: return {"Audio Capture", "waveform.circle", "teal"};
    case Kind::archiverOptions: return {"Completion Options", "archivebox", "indigo"};
    case Kind::mediaStudio: return {"Media Studio", "film.stack", "mint"};
    case Kind::slice:
    case Kind::parkedCard:
    case Kind::guide:
      break;
  }
  return {"", "", "blue"};
}

int compareText(const QString& a, const QString& b) {
  return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
}

// A pinned flag becomes the subtitle's pin word; the card kinds say where the card is first.
QString subtitleFor(Kind kind, const std::optional<bool>& pinned) {
  const QString pin = pinned ? SettingsWindowsManagerEntries::pinWord(*pinned) : QString();
  if (kind == Kind::slice) return pinned ? QStringLiteral("In · ") + pin : QStringLiteral("In");
  if (kind == Kind::parkedCard) return pinned ? QStringLiteral("Popped out · ") + pin : QStringLiteral("Popped out");
  return pin;
}

Entry entryFor(Kind kind, const SettingsWindowSourceWindow& window) {
  Entry entry;
  entry.id = {kind, window.key};
  entry.isPinned = window.isPinned;
  entry.subtitle = subtitleFor(kind, window.isPinned);
  entry.windowNumber = qint64(window.window->winId());
  const KindLook look = kindLook(kind);
  entry.title = window.title.isEmpty() ? QString::fromUtf8(look.title) : window.title;
  entry.systemImage = QString::fromUtf8(look.symbol);
  if (const auto card = entry.id.card()) {
    if (window.title.isEmpty()) entry.title = SettingsPopoutCardIDs::title(*card);
    entry.systemImage = SettingsPopoutCardIDs::symbolName(*card);
  } else if (kind == Kind::guide) {
    entry.systemImage = SettingsWindowsManagerEntries::guideSymbol(window.key);
  }
  return entry;
}

QList<SettingsWindowSource>& installedSources() {
  static QList<SettingsWindowSource> sources;
  return sources;
}

}  // namespace

namespace SettingsWindowsManagerEntries {

QString pinWord(bool pinned) { return pinned ? QStringLiteral("Pinned") : QStringLiteral("Unpinned"); }

QList<Entry> sorted(QList<Entry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int sa = int(SettingsWindowsManagerSections::of(a.id)), sb = int(SettingsWindowsManagerSections::of(b.id));
    if (sa != sb) return sa < sb;
    if (const int byTitle = compareText(a.title, b.title)) return byTitle < 0;
    return compareText(a.subtitle, b.subtitle) < 0;
  });
  return entries;
}

QList<Entry> filtered(const QList<Entry>& entries, const QString& query, const std::optional<QString>& appName) {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return entries;
  if (appName.value_or(applicationDisplayName()).toLower().contains(needle)) return entries;
  QList<Entry> kept;
  for (const Entry& entry : entries)
    if (entry.title.toLower().contains(needle)) kept << entry;
  return kept;
}

QString applicationDisplayName() {
  for (const QString& name : {QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName()}) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return QStringLiteral("Quillora");
}

QString guideSymbol(const QString& guideRawValue) {
  const auto found = guideLooks().constFind(guideRawValue);
  return found != guideLooks().cend() ? QString::fromUtf8(found->symbol) : QStringLiteral("questionmark.circle");
}

QColor tint(const ItemID& id) {
  if (const auto card = id.card()) return namedColor(SettingsPopoutCardIDs::tintName(*card));
  if (id.kind == Kind::guide) {
    const auto found = guideLooks().constFind(id.key);
    return namedColor(found != guideLooks().cend() ? QString::fromUtf8(found->tint) : QStringLiteral("blue"));
  }
  return namedColor(QString::fromUtf8(kindLook(id.kind).tint));
}

}  // namespace SettingsWindowsManagerEntries

namespace SettingsWindowSources {

void install(const SettingsWindowSource& source) {
  uninstall(source.kind);
  installedSources().append(source);
}

void uninstall(SettingsWindowsManagerKind kind) {
  installedSources().removeIf([kind](const SettingsWindowSource& s) { return s.kind == kind; });
}

QList<SettingsWindowSource> installed() { return installedSources(); }

}  // namespace SettingsWindowSources

SettingsWindowsManagerStore& SettingsWindowsManagerStore::shared() {
  static auto* store = new SettingsWindowsManagerStore(&SettingsWindowSources::installed,
                                                       NotificationCenter::defaultCenter(),
                                                       SettingsParkedCompanionsStore::shared());
  return *store;
}

SettingsWindowsManagerStore::SettingsWindowsManagerStore(Sources sources, NotificationCenter& center,
                                                         SettingsParkedCompanionsStore& parked, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_center(center) {
  m_observer = m_center.addObserver(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"),
                                    [this](const Notification&) { scheduleRefresh(); });
  connect(&parked, &SettingsParkedCompanionsStore::openCardIDsChanged, this, &SettingsWindowsManagerStore::refresh,
          Qt::QueuedConnection);
  m_entries = collectEntries();
}

SettingsWindowsManagerStore::~SettingsWindowsManagerStore() { m_center.removeObserver(m_observer); }

// Owners post while they change their windows; the list is rebuilt once they are done.
void SettingsWindowsManagerStore::scheduleRefresh() {
  if (m_refreshQueued) return;
  m_refreshQueued = true;
  QMetaObject::invokeMethod(this, [this] {
    m_refreshQueued = false;
    refresh();
  }, Qt::QueuedConnection);
}

bool SettingsWindowsManagerStore::isListable(QWindow* window) const {
  if (!window || !window->isVisible()) return false;
  const WId number = window->winId();
  if (number < 1) return false;
  QWindow* excluded = m_excluded ? m_excluded() : nullptr;
  return excluded != window;
}

QList<Entry> SettingsWindowsManagerStore::collectEntries() const {
  QList<SettingsWindowSource> sources = m_sources ? m_sources() : QList<SettingsWindowSource>{};
  std::stable_sort(sources.begin(), sources.end(),
                   [](const SettingsWindowSource& a, const SettingsWindowSource& b) { return a.kind < b.kind; });
  QList<Entry> entries;
  for (const SettingsWindowSource& source : std::as_const(sources)) {
    if (!source.windows) continue;
    for (const SettingsWindowSourceWindow& window : source.windows())
      if (isListable(window.window)) entries << entryFor(source.kind, window);
  }
  return SettingsWindowsManagerEntries::sorted(entries);
}

void SettingsWindowsManagerStore::refresh() {
  QList<Entry> fresh = collectEntries();
  if (fresh == m_entries) return;
  m_entries = std::move(fresh);
  emit entriesChanged();
}

SettingsWindowsManagerStore::Found SettingsWindowsManagerStore::find(const ItemID& id) const {
  if (!m_sources) return {};
  for (const SettingsWindowSource& source : m_sources()) {
    if (source.kind != id.kind || !source.windows) continue;
    for (const SettingsWindowSourceWindow& window : source.windows())
      if (window.key == id.key) return {window, true};
  }
  return {};
}

QWindow* SettingsWindowsManagerStore::window(const ItemID& id) const { return find(id).window.window; }

void SettingsWindowsManagerStore::bringToFront(const QList<ItemID>& ids) {
  QList<QWindow*> retained;
  for (const ItemID& id : ids)
    if (QWindow* window = this->window(id); isListable(window)) retained << window;
  if (retained.isEmpty()) return;
  for (QWindow* window : std::as_const(retained)) window->raise();
  retained.last()->requestActivate();
}

void SettingsWindowsManagerStore::bringAllToFront() {
  QList<ItemID> ids;
  for (const Entry& entry : collectEntries()) ids << entry.id;
  bringToFront(ids);
}

void SettingsWindowsManagerStore::setPinned(bool pinned, const ItemID& id) {
  const Found found = find(id);
  if (found.found && found.window.isPinned && found.window.setPinned) found.window.setPinned(pinned);
}

void SettingsWindowsManagerStore::pinAll() {
  for (const Entry& entry : collectEntries()) setPinned(true, entry.id);
}

void SettingsWindowsManagerStore::unpinAll() {
  for (const Entry& entry : collectEntries()) setPinned(false, entry.id);
}

void SettingsWindowsManagerStore::close(const ItemID& id) {
  const Found found = find(id);
  if (found.found && found.window.close) found.window.close();
}
