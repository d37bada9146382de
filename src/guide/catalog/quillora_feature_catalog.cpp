#include "guide/catalog/quillora_feature_catalog.h"

#include "guide/catalog/catalog_section_builders.h"
#include "hotkeys/hotkey_manager.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "recording/presets/recording_preset_catalog.h"

FeatureCatalogEnvironment FeatureCatalogEnvironment::forHotkeys(const HotkeyManager& hotkeys) {
  FeatureCatalogEnvironment environment;
  environment.shortcutDisplayString = [&hotkeys](const QString& action) { return hotkeys.shortcutDisplayString(action); };
  environment.multiWindowCompanionShortcut = [&hotkeys] { return hotkeys.multiWindowCompanionShortcut(); };
  environment.connectedDisplayIsAtLeast4K = [] { return ::connectedDisplayIsAtLeast4K(); };
  environment.hasParkedCards = [] { return SettingsParkedCompanionsStore::hasParkedCards(); };
  environment.isSupported = [](ToolkitHostCapability c) { return ToolkitHostCapabilities::isSupported(c); };
  return environment;
}

FeatureCatalogEnvironment FeatureCatalogEnvironment::live() { return forHotkeys(HotkeyManager::shared()); }

bool CatalogContext::supports(ToolkitHostCapability capability) const {
  return environment.isSupported ? environment.isSupported(capability) : ToolkitHostCapabilities::isSupported(capability);
}

bool CatalogContext::atLeast4K() const {
  return environment.connectedDisplayIsAtLeast4K && environment.connectedDisplayIsAtLeast4K();
}

bool CatalogContext::hasParkedCards() const { return environment.hasParkedCards && environment.hasParkedCards(); }

QString CatalogContext::shortcut(const char* action) const {
  return environment.shortcutDisplayString ? environment.shortcutDisplayString(QString::fromLatin1(action)) : QString();
}

QString CatalogContext::shortcutOrNotAssigned(const char* action) const {
  const QString text = shortcut(action);
  return text.isEmpty() ? QStringLiteral("not assigned") : text;
}

std::optional<QString> CatalogContext::multiWindowCompanion() const {
  return environment.multiWindowCompanionShortcut ? environment.multiWindowCompanionShortcut() : std::nullopt;
}

FeatureAccessStep catalogStep(const QByteArray& id, const char* label, const char* symbol) {
  return FeatureAccessStep{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(symbol)};
}

ItemDraft::ItemDraft(const char* id, const QString& title, const char* symbol, const QString& howItWorks) {
  m_item.id = QString::fromUtf8(id);
  m_item.title = title;
  m_item.symbolName = QString::fromUtf8(symbol);
  m_item.howItWorks = howItWorks;
}

ItemDraft& ItemDraft::steps(const QList<FeatureAccessStep>& steps) {
  if (!m_item.accessPath) m_item.accessPath = FeatureAccessPath{};
  m_item.accessPath->steps = steps;
  return *this;
}

ItemDraft& ItemDraft::note(const QString& note) {
  if (!m_item.accessPath) m_item.accessPath = FeatureAccessPath{};
  m_item.accessPath->visibilityNote = note;
  return *this;
}

ItemDraft& ItemDraft::noteIf(bool condition, const QString& text) { return condition ? note(text) : *this; }

ItemDraft& ItemDraft::diagram(GuideWindowID id, const char* anchor) {
  m_item.diagramGuideID = id;
  m_item.diagramAnchorId = QString::fromUtf8(anchor);
  return *this;
}

ItemDraft& ItemDraft::action(QuilloraFeatureInlineAction action) {
  m_item.inlineAction = action;
  return *this;
}

ItemDraft& ItemDraft::card(SettingsPopoutCardID card) {
  m_item.settingsChange = QuilloraFeatureSettingsChange::settingsCard(card);
  return *this;
}

ItemDraft& ItemDraft::sheet(const char* anchor) {
  m_item.settingsChange = QuilloraFeatureSettingsChange::settingsWindowAndMenu(QString::fromUtf8(anchor));
  return *this;
}

ItemDraft& ItemDraft::accent(FeatureAccent accent) {
  m_item.accent = accent;
  m_fixedAccent = true;
  return *this;
}

void SectionItems::add(const ItemDraft& draft) {
  QuilloraFeatureItem item = draft.item();
  if (!draft.hasFixedAccent()) {
    const std::optional<FeatureAccent> previous =
        m_items.isEmpty() ? std::nullopt : std::optional<FeatureAccent>(m_items.last().accent);
    item.accent = FeatureAccents::forItem(int(m_items.size()), previous);
  }
  m_items << item;
}

QuilloraFeatureSection catalogSection(const char* id, const char* title, const char* symbol, FeatureAccent accent,
                                      const QString& summary, const QList<QuilloraFeatureItem>& items) {
  return QuilloraFeatureSection{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(symbol),
                                accent, summary, items};
}

namespace QuilloraFeatureCatalog {

QList<QuilloraFeatureSection> sections(const AppSettings& settings) {
  return sections(settings, FeatureCatalogEnvironment::live());
}

QList<QuilloraFeatureSection> sections(const AppSettings& settings, const FeatureCatalogEnvironment& environment) {
  const CatalogContext context{settings, environment};
  QList<QuilloraFeatureSection> all;
  all << captureSections(context);
  all << accessSections(context);
  all << historySections(context);
  all << guideSections(context);
  if (auto toolkit = toolkitSection(context)) all << *toolkit;
  if (auto tools = builtInToolsSection(context)) all << *tools;
  all << appearanceAndSupportSections(context);
  QList<QuilloraFeatureSection> shown;
  for (const QuilloraFeatureSection& section : all)
    if (!section.items.isEmpty()) shown << section;
  return shown;
}

}  // namespace QuilloraFeatureCatalog
