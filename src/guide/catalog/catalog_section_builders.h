#pragma once

// Shared by the section builders of the catalogue; not part of its interface.

#include "guide/catalog/quillora_feature_catalog.h"
#include "settings/store/app_settings.h"

#include <QString>

namespace CatalogText {
// Catalogue texts are UTF-8 literals ("Settings Window & Menu…", "Recording → Display Setup").
inline QString operator""_t(const char* text, size_t size) { return QString::fromUtf8(text, qsizetype(size)); }
}  // namespace CatalogText

// What every builder reads: the settings and the environment, with the shortcut texts.
struct CatalogContext {
  const AppSettings& settings;
  const FeatureCatalogEnvironment& environment;

  QString engine() const { return settings.recordingEngine(); }
  bool engineIs(const char* value) const { return engine() == QLatin1String(value); }
  bool screenEngine() const { return engineIs("sc") || engineIs("appcore"); }
  bool supports(ToolkitHostCapability capability) const;
  bool atLeast4K() const;
  bool hasParkedCards() const;
  // The display string of an action's shortcut, empty when none; or "not assigned" instead.
  QString shortcut(const char* action) const;
  QString shortcutOrNotAssigned(const char* action) const;
  std::optional<QString> multiWindowCompanion() const;
};

FeatureAccessStep catalogStep(const QByteArray& id, const char* label, const char* symbol);

// An item being described; the builder gives it its accent when it joins a section.
class ItemDraft {
 public:
  ItemDraft(const char* id, const QString& title, const char* symbol, const QString& howItWorks);
  ItemDraft& steps(const QList<FeatureAccessStep>& steps);
  ItemDraft& note(const QString& note);
  ItemDraft& noteIf(bool condition, const QString& note);
  ItemDraft& diagram(GuideWindowID id, const char* anchor);
  ItemDraft& action(QuilloraFeatureInlineAction action);
  ItemDraft& card(SettingsPopoutCardID card);
  ItemDraft& sheet(const char* anchor);
  ItemDraft& accent(FeatureAccent accent);
  const QuilloraFeatureItem& item() const { return m_item; }
  bool hasFixedAccent() const { return m_fixedAccent; }

 private:
  QuilloraFeatureItem m_item;
  bool m_fixedAccent = false;
};

// The items of one section in order; positional accents follow the position rule over the
// items actually added.
class SectionItems {
 public:
  void add(const ItemDraft& draft);
  void addIf(bool condition, const ItemDraft& draft) {
    if (condition) add(draft);
  }
  QList<QuilloraFeatureItem> items() const { return m_items; }

 private:
  QList<QuilloraFeatureItem> m_items;
};

QuilloraFeatureSection catalogSection(const char* id, const char* title, const char* symbol, FeatureAccent accent,
                                      const QString& summary, const QList<QuilloraFeatureItem>& items);

// The groups of the catalogue, each a list of whole sections in catalogue order.
QList<QuilloraFeatureSection> captureSections(const CatalogContext& context);
QList<QuilloraFeatureSection> accessSections(const CatalogContext& context);
QList<QuilloraFeatureSection> historySections(const CatalogContext& context);
QList<QuilloraFeatureSection> guideSections(const CatalogContext& context);
std::optional<QuilloraFeatureSection> toolkitSection(const CatalogContext& context);
std::optional<QuilloraFeatureSection> builtInToolsSection(const CatalogContext& context);
QList<QuilloraFeatureSection> appearanceAndSupportSections(const CatalogContext& context);
