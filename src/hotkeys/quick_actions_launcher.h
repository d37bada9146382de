#pragma once

#include "hotkeys/hotkeys_tab_search_index.h"

#include <QList>
#include <QPair>
#include <functional>
#include <optional>

class HotkeyManager;
class Scheduler;
struct HotkeySettings;

// The six fixed groups of the Quick Actions launcher, in display order.
enum class QuickActionsSection { screenshot, multiDisplay, recording, camera, general, tools };

using QuickActionsSectionList = QList<QPair<QuickActionsSection, QList<HotkeysTabSearchEntry>>>;

// What the Quick Actions launcher lists and does; its window is QuickActionsLauncherWindow.
namespace QuickActionsLauncher {

QString sectionName(QuickActionsSection section);  // "Screenshot", "Multi-Display", ...
std::optional<QuickActionsSection> sectionNamed(const QString& name);

const QStringList& hiddenActionIDs();
const QStringList& toolsActionIDs();
const QStringList& screenshotActionIDs();
const QStringList& dismissBeforeRunActionIDs();

// The search index of the Hot Keys tab, without the hidden actions, regrouped; empty sections
// are left out.
QuickActionsSectionList sections(const HotkeySettings& settings);
QString rowTitle(const HotkeysTabSearchEntry& entry, const HotkeySettings& settings, bool recording);
QString symbolName(const QString& action, bool recording);
// The action's shortcut, or "No shortcut assigned".
QString shortcutText(const HotkeyManager& manager, const QString& action);
// Capture rows are disabled while a running recording blocks screenshots.
bool isBlocked(const QString& action, const HotkeyManager& manager);

// Runs a row. Captures first clear the screen (dismissWindows closes the launcher and the
// settings windows) and run 0.12 s later; everything else runs at once.
void runAction(const QString& action, HotkeyManager& manager, Scheduler& scheduler,
               const std::function<void()>& dismissWindows);

}  // namespace QuickActionsLauncher
