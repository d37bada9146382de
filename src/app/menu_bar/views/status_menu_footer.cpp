// The lower half of the status menu: the quit-protection line, "Appearance" with the settings and
// tools items the user chose to show, the update check and Quit.
#include "app/menu_bar/views/status_menu_builder.h"

#include "colour_vision/colour_vision_mapping.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "settings/store/app_settings.h"

#include <QMenu>

namespace StatusMenuFooter {

const QString kQuitProtectionItem = QStringLiteral("QuitProtectionStatusItem");

struct QuitProtectionForm {
  QString text;
  const char* symbol;
  const char* fallback;
  QColor colour;
  QString toolTip;
};

QuitProtectionForm quitProtectionForm(bool enabled, const QuitProtectionVerdict& verdict) {
  if (!enabled)
    return {QStringLiteral("Quit Protection: Disabled"), "xmark.shield.fill", "shield.fill", SystemColors::red(),
            QStringLiteral("Quit Protection is disabled in settings • App can be quit at any time • Risk of data loss "
                           "during recording")};
  if (!verdict.held)
    return {QStringLiteral("Quit Protection: Enabled"), "checkmark.shield.fill", "shield.fill", SystemColors::green(),
            QStringLiteral("Quit Protection is enabled • Will activate during recording or when camera windows are open")};
  return {QStringLiteral("Quit Protection: Active"), "shield.fill", "shield", SystemColors::orange(),
          QStringLiteral("Quit Protection is active • ") +
              verdict.reason.value_or(QStringLiteral("Recording or camera window is open"))};
}

bool offersSettingsSections(const QString& presentation) {
  return presentation == QLatin1String("settingsSectionsOnly") || presentation == QLatin1String("both");
}

bool offersFullSettings(const QString& presentation) {
  return presentation == QLatin1String("fullSettingsOnly") || presentation == QLatin1String("both");
}

}  // namespace StatusMenuFooter

using namespace StatusMenuFooter;

const QStringList& StatusMenuBuilder::settingsAndToolsItemIdentifiers() {
  static const QStringList identifiers{
      QStringLiteral("QuilloraMenuMediaCompressor"),        QStringLiteral("QuilloraMenuAudioConverter"),
      QStringLiteral("QuilloraMenuMediaTrim"),              QStringLiteral("QuilloraMenuMagnifier"),
      QStringLiteral("QuilloraMenuMagnifierControls"),      QStringLiteral("QuilloraMenuArchive"),
      QStringLiteral("QuilloraMenuBatch"),                  QStringLiteral("QuilloraMenuEdit"),
      QStringLiteral("QuilloraMenuMediaStudio"),            QStringLiteral("QuilloraMenuTextToSpeech"),
      QStringLiteral("QuilloraMenuParkedSettingsCards"),    QStringLiteral("QuilloraMenuSettingsWindowsManager"),
      QStringLiteral("QuilloraMenuQuilloraToolsLauncher"),  QStringLiteral("QuilloraMenuSettingsPopoutLauncher"),
      QStringLiteral("QuilloraMenuFullSettings")};
  return identifiers;
}

QAction* StatusMenuBuilder::makeQuitProtectionStatusItem(QMenu* menu) const {
  const QuitProtectionVerdict verdict = m_context.quitProtectionReasons ? m_context.quitProtectionReasons() : QuitProtectionVerdict{};
  const QuitProtectionForm form = quitProtectionForm(m_context.settings->quitProtectionEnabled(), verdict);
  const QImage shield = menuSymbolImage(QString::fromLatin1(form.symbol), QString::fromLatin1(form.fallback), form.colour);
  QAction* item = makeHeaderItem(menu, form.text, shield);
  item->setObjectName(kQuitProtectionItem);
  item->setData(QStringLiteral("Shows current Quit Protection status"));
  if (showMenuTooltips()) StatusMenuItem::setToolTip(item, form.toolTip);
  return item;
}

QList<QAction*> StatusMenuBuilder::settingsAndToolsMenuItems(QMenu* menu) const {
  const AppSettings& settings = *m_context.settings;
  const bool tooltips = showMenuTooltips();
  QList<QAction*> items;
  auto withTip = [&](QAction* item, const char* tip) {
    if (tooltips) StatusMenuItem::setToolTip(item, QString::fromUtf8(tip));
    items << item;
  };
  if (settings.showSettingsWindowsManagerOnSettingsSections() && settings.showSettingsWindowsManagerInMenuBar()) {
    QAction* item = makeItem(menu, {"Settings Windows…", "showSettingsWindowsManager", nullptr, "rectangle.on.rectangle",
                                    nullptr, true, "QuilloraMenuSettingsWindowsManager", QString()},
                             SystemColors::indigo());
    item->setData(QVariant());
    withTip(item, "Open the Settings Windows list of open settings slices and related chrome");
  }
  if (settings.quilloraToolsLauncherEnabled() && settings.showQuilloraToolsLauncherInMenuBar()) {
    QAction* item = makeItem(menu, {"Quillora Tools…", "showQuilloraToolsLauncher", "show_quillora_tools_launcher",
                                    "shippingbox", nullptr, false, "QuilloraMenuQuilloraToolsLauncher", QString()},
                             SystemColors::orange());
    item->setData(QVariant());
    withTip(item, "Open Quillora Tools to launch built-in utilities from one list");
  }
  const QString presentation = settings.settingsMenuPresentation();
  if (offersSettingsSections(presentation)) {
    QAction* item = makeItem(menu, {"Settings Sections…", "showSettingsPopoutLauncher", "show_settings_popout_launcher",
                                    "macwindow.on.rectangle", nullptr, false, "QuilloraMenuSettingsPopoutLauncher", QString()},
                             menuIconTint());
    item->setData(QVariant());
    withTip(item, "Open Settings Sections to jump to a full Settings tab or open a settings slice");
  }
  if (offersFullSettings(presentation)) {
    items << makeItem(menu, {"Settings", "openSettings", "show_settings", "gearshape", "gear", false,
                             "QuilloraMenuFullSettings", QStringLiteral("Opens the main settings window to configure Quillora")},
                      SystemColors::gray());
  }
  return items;
}

void StatusMenuBuilder::addFooterSections(QMenu* menu) const {
  menu->addAction(makeQuitProtectionStatusItem(menu));
  menu->addSeparator();

  QAction* appearance = addItem(menu, {"Appearance", "openAppearance", nullptr, "paintpalette", "circle", false, nullptr,
                                       QStringLiteral("Opens appearance settings to customize colors and visual elements")},
                                SystemColors::purple());
  if (showMenuTooltips())
    StatusMenuItem::setToolTip(appearance, QStringLiteral("Quickly access appearance settings • Color vision, system tray "
                                                          "icon, and window highlight colors"));
  for (QAction* item : settingsAndToolsMenuItems(menu)) menu->addAction(item);
  menu->addSeparator();

  const bool checking = m_context.menuCheckInProgress && m_context.menuCheckInProgress();
  QAction* update = addItem(menu, {"Check for Updates", "checkForUpdates", nullptr, "arrow.down.circle", "circle", false,
                                   "QuilloraMenuCheckForUpdates", QStringLiteral("Checks for a Quillora update and shows the result")},
                            SystemColors::blue());
  if (checking) StatusMenuItem::setTitle(update, QStringLiteral("Checking…"));
  update->setEnabled(!checking);
  // Fixed here, never taken from the hot-key table: Ctrl+Q, the desktop's quit key.
  QAction* quit = addItem(menu, {"Quit Quillora", "quit", nullptr, "power", "circle", false, nullptr,
                                 QStringLiteral("Closes Quillora completely")},
                          SystemColors::red());
  StatusMenuItem::setKeyEquivalent(quit, QStringLiteral("q"), {QStringLiteral("control")});
}

void StatusMenuBuilder::syncSettingsAndToolsSection(QMenu* menu) const {
  const QStringList& identifiers = settingsAndToolsItemIdentifiers();
  QList<QAction*> items = menu->actions();
  int insertion = -1;
  for (int i = 0; i < items.size() && insertion < 0; ++i)
    if (identifiers.contains(items.at(i)->objectName())) insertion = i;
  if (insertion < 0) {
    for (int i = 0; i < items.size() && insertion < 0; ++i) {
      if (StatusMenuItem::command(items.at(i)) != QLatin1String("quit")) continue;
      insertion = (i > 0 && items.at(i - 1)->isSeparator()) ? i - 1 : i;
    }
  }
  if (insertion < 0) insertion = int(items.size());

  for (const QString& identifier : identifiers) {
    QAction* item = StatusMenuItem::withIdentifier(menu, identifier);
    if (!item) continue;
    const int index = StatusMenuItem::indexOf(menu, item);
    StatusMenuItem::clearKeyEquivalent(item);
    menu->removeAction(item);
    item->deleteLater();
    if (index < insertion) --insertion;
  }

  for (QAction* item : settingsAndToolsMenuItems(menu)) {
    items = menu->actions();
    if (insertion >= items.size()) menu->addAction(item);
    else menu->insertAction(items.at(insertion), item);
    ++insertion;
  }
}

void StatusMenuBuilder::refreshQuitProtectionStatusItem(QMenu* menu) const {
  QAction* old = StatusMenuItem::withIdentifier(menu, kQuitProtectionItem);
  if (!old) return;
  const int index = StatusMenuItem::indexOf(menu, old);
  QAction* fresh = makeQuitProtectionStatusItem(menu);
  menu->removeAction(old);
  old->deleteLater();
  const QList<QAction*> items = menu->actions();
  if (index >= items.size()) menu->addAction(fresh);
  else menu->insertAction(items.at(index), fresh);
}
