#pragma once

#include "hotkeys/hotkey_config.h"

#include <QImage>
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
  bool screenshotsBlockedForTooltips() const;
  bool showMenuTooltips() const;

  StatusMenuContext m_context;
};
