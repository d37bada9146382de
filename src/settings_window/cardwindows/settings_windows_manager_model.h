#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <functional>
#include <optional>

class NotificationCenter;
class SettingsParkedCompanionsStore;

// The kinds of window the Settings Windows manager lists, in the order it collects them.
enum class SettingsWindowsManagerKind : quint8 {
  fullSettings,
  settingsSections,
  slice,
  parkedCard,
  guide,
  diagnostics,
  toolsLauncher,
  quickActions,
  textToSpeech,
  appCoreAudioOnly,
  archiverOptions,
  mediaStudio,
};

// One listed window: its kind and, for the kinds with many windows, the raw value of the card,
// guide window or options panel it belongs to (empty otherwise). A card's slice window and its
// parked panel are different items.
struct SettingsWindowsManagerItemID {
  SettingsWindowsManagerKind kind = SettingsWindowsManagerKind::fullSettings;
  QString key;

  static SettingsWindowsManagerItemID of(SettingsWindowsManagerKind kind, const QString& key = {}) { return {kind, key}; }
  static SettingsWindowsManagerItemID slice(SettingsPopoutCardID card);
  static SettingsWindowsManagerItemID parkedCard(SettingsPopoutCardID card);
  // The card of a slice or parked item.
  std::optional<SettingsPopoutCardID> card() const;
  bool operator==(const SettingsWindowsManagerItemID&) const = default;
};

inline size_t qHash(const SettingsWindowsManagerItemID& id, size_t seed = 0) noexcept {
  return ::qHash(id.key, ::qHash(int(id.kind), seed));
}

// The list's sections; the raw value is the display order.
enum class SettingsWindowsManagerSection : int { fullSettings = 0, settingsSections = 1, settingsSlices = 2, related = 3 };

namespace SettingsWindowsManagerSections {
const QList<SettingsWindowsManagerSection>& allCases();
std::optional<SettingsWindowsManagerSection> fromRawValue(int raw);
SettingsWindowsManagerSection of(const SettingsWindowsManagerItemID& id);
QString title(SettingsWindowsManagerSection section);
}  // namespace SettingsWindowsManagerSections

// One row of the list.
struct SettingsWindowsManagerEntry {
  SettingsWindowsManagerItemID id;
  QString title;
  QString subtitle;
  QString systemImage;
  qint64 windowNumber = 0;             // the X window id, at least 1
  std::optional<bool> isPinned;        // none: the window has no pin, or its owner is not known
  bool operator==(const SettingsWindowsManagerEntry&) const = default;
};

namespace SettingsWindowsManagerEntries {
QString pinWord(bool pinned);
// By section, then title, then subtitle (both case-insensitive, by the locale); equal entries
// keep their order.
QList<SettingsWindowsManagerEntry> sorted(QList<SettingsWindowsManagerEntry> entries);
// The entries whose title holds the trimmed, lower-cased query, or all of them when the
// application's name holds it (or the query is empty). The subtitle is not searched.
QList<SettingsWindowsManagerEntry> filtered(const QList<SettingsWindowsManagerEntry>& entries, const QString& query,
                                            const std::optional<QString>& appName = std::nullopt);
// The application's display name, else its name, else "Quillora".
QString applicationDisplayName();
// The symbol and the colour (before the colour-vision adjustment) of an item's icon.
QString guideSymbol(const QString& guideRawValue);
QColor tint(const SettingsWindowsManagerItemID& id);
}  // namespace SettingsWindowsManagerEntries

// One open window as its owner reports it.
struct SettingsWindowSourceWindow {
  QString key;                          // the card, guide window or panel; empty for single windows
  QPointer<QWindow> window;
  QString title;                        // empty: the kind's own title (a card's, a guide's given here)
  std::optional<bool> isPinned;         // none: no pin, or the owner is not of the expected kind
  std::function<void(bool)> setPinned;  // empty: not pinnable from the manager
  std::function<void()> close;
};

// The owner of one kind of window: lists its open windows (shown or hidden) with how to pin and
// close them. The application registers one per kind it has.
struct SettingsWindowSource {
  SettingsWindowsManagerKind kind = SettingsWindowsManagerKind::fullSettings;
  std::function<QList<SettingsWindowSourceWindow>()> windows;
};

namespace SettingsWindowSources {
// Adds (or replaces) the source of `source.kind` the shared store reads.
void install(const SettingsWindowSource& source);
void uninstall(SettingsWindowsManagerKind kind);
QList<SettingsWindowSource> installed();
}  // namespace SettingsWindowSources

// The list of open settings-related windows and what the manager does to them, through each
// window's owner. Every refresh rebuilds the list; it follows "QuilloraOwnWindowsVisibilityChanged"
// and the parked cards (both queued). Main thread only.
class SettingsWindowsManagerStore : public QObject {
  Q_OBJECT
 public:
  using Sources = std::function<QList<SettingsWindowSource>()>;
  using ExcludedWindow = std::function<QWindow*()>;

  // Over the installed sources, the default centre and the shared parked cards.
  static SettingsWindowsManagerStore& shared();
  SettingsWindowsManagerStore(Sources sources, NotificationCenter& center, SettingsParkedCompanionsStore& parked,
                              QObject* parent = nullptr);
  ~SettingsWindowsManagerStore() override;

  // The manager's own window, never listed nor acted on.
  void setExcludedWindow(ExcludedWindow excluded) { m_excluded = std::move(excluded); }

  const QList<SettingsWindowsManagerEntry>& entries() const { return m_entries; }
  QList<SettingsWindowsManagerEntry> collectEntries() const;
  void refresh();

  QWindow* window(const SettingsWindowsManagerItemID& id) const;
  // Raises the listed windows in order, the last one also activated.
  void bringToFront(const QList<SettingsWindowsManagerItemID>& ids);
  void bringAllToFront();
  void setPinned(bool pinned, const SettingsWindowsManagerItemID& id);
  void pinAll();
  void unpinAll();
  void close(const SettingsWindowsManagerItemID& id);

 signals:
  void entriesChanged();

 private:
  struct Found {
    SettingsWindowSourceWindow window;
    bool found = false;
  };
  Found find(const SettingsWindowsManagerItemID& id) const;
  bool isListable(QWindow* window) const;
  void scheduleRefresh();

  Sources m_sources;
  NotificationCenter& m_center;
  ExcludedWindow m_excluded;
  QList<SettingsWindowsManagerEntry> m_entries;
  quint64 m_observer = 0;
  bool m_refreshQueued = false;
};
