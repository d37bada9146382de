#pragma once

#include "hotkeys/hotkey_config.h"
#include "recording/manager/quit_protection_reasons.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class QAction;
class QMenu;
class QObject;
class RecordingManager;

// What the status menu reads while it is built and refreshed.
struct StatusMenuContext {
  AppSettings* settings = nullptr;
  const RecordingManager* recording = nullptr;
  std::function<std::optional<HotkeyConfig>(const QString& action)> hotkey;
  std::function<std::optional<QString>()> multiWindowCompanionShortcut;
  std::function<bool()> isScreenshotBlockedByRecording;
  // Whether a quit now would be held back, and why; empty: never held.
  std::function<QuitProtectionVerdict()> quitProtectionReasons;
  // An update check started from the menu is running.
  std::function<bool()> menuCheckInProgress;
  // Receives every item's command: the slot named by the item's "menuAction".
  QObject* target = nullptr;
};

// Builds the status menu and brings it up to date in place: items are found again by their
// identifiers and hidden rather than removed when they do not apply.
class StatusMenuBuilder {
 public:
  explicit StatusMenuBuilder(StatusMenuContext context) : m_context(std::move(context)) {}

  // A new menu (owned by the caller) with every section this build has.
  QMenu* buildStatusMenu() const;
  void rebuildStatusMenu(QMenu* menu) const;

  // Gives the item the shortcut of the hot-key action, or clears it when the registry has no
  // usable key for it.
  void applyHotkeyKeyEquivalent(const QString& hotkeyAction, QAction* item) const;
  std::optional<QString> screenshotItemTooltip(const QString& command) const;
  QString multipleWindowsItemDescription() const;

  void refreshScreenshotItemTooltips(QMenu* menu) const;
  void refreshWebCaptureItems(QMenu* menu) const;
  void refreshBringCaptureWindowItem(QAction* item) const;
  void applyPreferredImageVisibility(QMenu* menu) const;

  // Shortcuts by command, then the section refreshers.
  void refreshMenuKeyEquivalents(QMenu* menu) const;
  void hideStartItemsWhileRecording(QMenu* menu) const;
  void refreshScreenshotItemsAvailability(QMenu* menu) const;
  std::optional<int> recordingSectionAnchorIndex(const QMenu* menu) const;
  int recordingTargetStatusInsertionIndex(const QMenu* menu, int anchor) const;
  void positionRecordingTargetStatusItem(QMenu* menu) const;
  void refreshMicrophoneItem(QMenu* menu) const;

  // The recording section: its build for the current engine and its in-place refresh.
  void addRecordingSection(QMenu* menu) const;
  void refreshRecordingSection(QMenu* menu) const;
  QString recordingTargetStatusTitle(const QString& engineLabel, const QString& target, bool paused) const;
  void refreshRecordingTargetStatusTooltip(QAction* item) const;
  void addCameraAndMicrophoneItems(QMenu* menu) const;
  QAction* makeMicrophoneMenuItem(QMenu* menu) const;  // null for engines without a microphone
  QAction* makeBringRecordingWindowItem(QMenu* menu) const;
  void refreshBringRecordingWindowItem(QAction* item) const;
  void refreshRecordingStartItems(QMenu* menu) const;
  void refreshAppCoreAudioItems(QMenu* menu) const;

  // The quit-protection line, the settings and tools items, the update check and Quit.
  void addFooterSections(QMenu* menu) const;
  QAction* makeQuitProtectionStatusItem(QMenu* menu) const;
  QList<QAction*> settingsAndToolsMenuItems(QMenu* menu) const;
  void syncSettingsAndToolsSection(QMenu* menu) const;
  void refreshQuitProtectionStatusItem(QMenu* menu) const;
  static const QStringList& settingsAndToolsItemIdentifiers();

  // A disabled header row drawn by HeaderMenuItemView, its text also kept as the item's text.
  static QAction* makeHeaderItem(QMenu* menu, const QString& text, const QImage& image = {});

 private:
  struct ItemSpec {
    const char* title;
    const char* command;
    const char* hotkeyAction;  // nullptr: no shortcut
    const char* symbol;
    const char* fallbackSymbol;  // nullptr: none
    bool adjustedColour;
    const char* identifier;  // nullptr: none
    QString description;
  };
  QAction* addItem(QMenu* menu, const ItemSpec& spec) const;
  // The same in a colour of its own (adjusted for colour vision when the item asks for it).
  QAction* addItem(QMenu* menu, const ItemSpec& spec, const QColor& colour) const;
  // An item made like addItem but not yet placed in the menu.
  QAction* makeItem(QMenu* menu, const ItemSpec& spec, const QColor& colour) const;
  // The target as stored, an empty one replaced by the engine's last target (stored when asked).
  QString resolvedRecordingTarget(const QString& engine, bool store) const;
  bool screenshotsBlockedForTooltips() const;
  bool showMenuTooltips() const;

  StatusMenuContext m_context;
};
