#include "guide/search/feature_search_index_builder.h"

#include "guide/search/feature_search_metadata.h"
#include "guide/search/feature_search_service.h"
#include "hotkeys/feature_search_text.h"
#include "settings/store/app_settings.h"

#include <QSet>
#include <algorithm>

namespace {

const QString kDiagramsSectionId = QStringLiteral("diagrams");
const QString kDiagramsSectionTitle = QStringLiteral("Diagrams & Guides");
const QString kDiagramsCluster = QStringLiteral("diagrams-guides");
const QString kAllDisplaysAudioItem = QStringLiteral("toolkit-all-displays-audio");

struct RelatedGuideText {
  QString title;
  QString snippetText;
};

RelatedGuideText relatedGuideText(GuideWindowID id, const AppSettings& settings) {
  const bool web = settings.webRecordingNetworkEnabled();
  switch (id) {
    case GuideWindowID::quickSetup:
      return {QStringLiteral("Quick Setup"),
              QStringLiteral("One-click presets that bundle engine settings, display mode, target, quality, and audio "
                             "for common workflows.")};
    case GuideWindowID::engineComparison:
      return {QStringLiteral("Engine Comparison"),
              QStringLiteral("Compare MobilityCore, AppCore, and CameraCore capabilities, targets, and audio options "
                             "side by side.")};
    case GuideWindowID::displayQualitySingle:
      return {QString::fromUtf8("Display & Quality — Single Display"),
              web ? QStringLiteral("Recording targets (including Web Recording), quality presets, and formats available "
                                   "in Single Display Mode for MobilityCore and AppCore recordings.")
                  : QStringLiteral("Recording targets, quality presets, and formats available in Single Display Mode "
                                   "for MobilityCore and AppCore recordings.")};
    case GuideWindowID::displayQualityMulti:
      return {QString::fromUtf8("Display & Quality — Multi-Display"),
              web ? QStringLiteral("Recording targets (including Focus, Active, All Displays, and Web Recording), "
                                   "quality presets, and formats available in Multi-Display Mode for MobilityCore and "
                                   "AppCore recordings.")
                  : QStringLiteral("Recording targets (including Focus, Active, and All Displays), quality presets, and "
                                   "formats available in Multi-Display Mode for MobilityCore and AppCore recordings.")};
    default:  // allDisplaysAudio
      return {QStringLiteral("All Displays Audio"),
              settings.isAllDisplaysRecordingMode()
                  ? QStringLiteral("When recording every display at once, choose whether microphone or app audio "
                                   "attaches to one file or every file.")
                  : GuideWindowIDs::title(id)};
  }
}

FeatureSearchEntry articleEntry(const QuilloraFeatureSection& section, const QuilloraFeatureItem& item) {
  const FeatureSearchMetadata::ItemMetadata metadata = FeatureSearchMetadata::metadata(item.id, section.id);
  FeatureSearchEntry entry;
  entry.id = QStringLiteral("article.") + section.id + QLatin1Char('.') + item.id;
  entry.title = item.title;
  entry.snippet = searchSnippet(item.howItWorks);
  entry.sectionId = section.id;
  entry.sectionTitle = section.title;
  entry.engineScope = metadata.engineScope;
  entry.notAvailableOn = metadata.notAvailableOn;
  entry.prerequisites = metadata.prerequisites;
  entry.clusterId = metadata.clusterId;

  QStringList texts{item.title, section.title, section.summary, item.howItWorks};
  if (item.accessPath) {
    if (item.accessPath->visibilityNote) texts << *item.accessPath->visibilityNote;
    for (const FeatureAccessStep& step : item.accessPath->steps) {
      texts << step.label;
      entry.accessPathLabels << step.label;
    }
    entry.accessPathSteps = item.accessPath->steps;
    entry.visibilityNote = item.accessPath->visibilityNote;
  }
  texts << metadata.extraKeywords;
  texts << FeatureSearchService::itemSearchPhrases().value(item.id);
  if (item.diagramGuideID) texts << GuideWindowIDs::title(*item.diagramGuideID);
  entry.keywords = FeatureSearchIndexBuilder::keywordTokens(texts);

  entry.resultKind = FeatureSearchResultKind::article;
  entry.catalogItemId = item.id;
  entry.diagramGuideID = item.diagramGuideID;
  entry.diagramAnchorId = item.diagramAnchorId;
  entry.inlineAction = item.inlineAction;
  return entry;
}

QList<FeatureSearchEntry> diagramEntries(const QList<QuilloraFeatureSection>& sections, const QSet<QString>& itemIds) {
  QSet<GuideWindowID> diagrams;
  for (const QuilloraFeatureSection& section : sections)
    for (const QuilloraFeatureItem& item : section.items)
      if (item.diagramGuideID) diagrams.insert(*item.diagramGuideID);
  // The toolkit's audio route stands for the all-displays guide; without it that guide is not
  // offered, whatever else points to it.
  if (itemIds.contains(kAllDisplaysAudioItem))
    diagrams.insert(GuideWindowID::allDisplaysAudio);
  else
    diagrams.remove(GuideWindowID::allDisplaysAudio);

  QList<GuideWindowID> ordered(diagrams.begin(), diagrams.end());
  std::sort(ordered.begin(), ordered.end(), [](GuideWindowID a, GuideWindowID b) {
    return GuideWindowIDs::rawValue(a) < GuideWindowIDs::rawValue(b);  // code-point order
  });

  QList<FeatureSearchEntry> entries;
  for (GuideWindowID id : ordered) {
    const FeatureSearchMetadata::ItemMetadata metadata = FeatureSearchMetadata::diagramMetadata(id);
    const QuilloraFeatureItem* first = nullptr;
    QString homeTitle = QStringLiteral("Guides");
    QStringList itemTitles;
    for (const QuilloraFeatureSection& section : sections) {
      for (const QuilloraFeatureItem& item : section.items) {
        if (item.diagramGuideID != id) continue;
        if (!first) {
          first = &item;
          homeTitle = section.title;
        }
        itemTitles << item.title;
      }
    }
    const QString windowTitle = GuideWindowIDs::title(id);
    FeatureSearchEntry entry;
    entry.id = QStringLiteral("diagram.") + GuideWindowIDs::rawValue(id);
    entry.title = windowTitle;
    entry.snippet = searchSnippet(diagramSummary(id));
    entry.sectionId = kDiagramsSectionId;
    entry.sectionTitle = kDiagramsSectionTitle;
    entry.engineScope = metadata.engineScope;
    entry.notAvailableOn = metadata.notAvailableOn;
    entry.prerequisites = metadata.prerequisites;
    entry.clusterId = metadata.clusterId;
    entry.keywords = FeatureSearchIndexBuilder::keywordTokens(
        QStringList{windowTitle, QStringLiteral("diagram"), QStringLiteral("navigation map"), homeTitle} + itemTitles);
    entry.resultKind = FeatureSearchResultKind::diagram;
    entry.diagramGuideID = id;
    entry.diagramAnchorId = first && first->diagramAnchorId ? first->diagramAnchorId : defaultDiagramAnchor(id);
    entries << entry;
  }
  return entries;
}

QList<FeatureSearchEntry> relatedGuideEntries(const QList<QuilloraFeatureSection>& sections,
                                              const QSet<QString>& itemIds, const AppSettings& settings) {
  const bool mapIsReachable = std::any_of(sections.begin(), sections.end(), [](const QuilloraFeatureSection& section) {
    return std::any_of(section.items.begin(), section.items.end(), [](const QuilloraFeatureItem& item) {
      return item.diagramGuideID == GuideWindowID::featureNavRecordingDepth;
    });
  });
  if (!mapIsReachable) return {};

  QList<GuideWindowID> guides;
  const QString engine = settings.recordingEngine();
  if (engine == QLatin1String("sc") || engine == QLatin1String("appcore")) guides << GuideWindowID::quickSetup;
  guides << GuideWindowID::engineComparison << GuideWindowID::displayQualitySingle << GuideWindowID::displayQualityMulti;
  if (settings.isAllDisplaysRecordingMode()) guides << GuideWindowID::allDisplaysAudio;

  QList<FeatureSearchEntry> entries;
  for (GuideWindowID id : guides) {
    const RelatedGuideText text = relatedGuideText(id, settings);
    FeatureSearchEntry entry;
    entry.id = QStringLiteral("relatedGuide.") + GuideWindowIDs::rawValue(id);
    entry.title = text.title;
    entry.snippet = searchSnippet(text.snippetText);
    entry.sectionId = kDiagramsSectionId;
    entry.sectionTitle = kDiagramsSectionTitle;
    entry.clusterId = kDiagramsCluster;
    entry.engineScope = FeatureSearchEngineScope::bothScreenEngines;
    entry.notAvailableOn = {FeatureSearchEngineScope::cameraCore};
    QStringList texts{text.title, GuideWindowIDs::title(id), QStringLiteral("related guide"),
                      QStringLiteral("recording settings map")};
    texts << FeatureSearchService::expansions(text.title);
    if (id == GuideWindowID::allDisplaysAudio && itemIds.contains(kAllDisplaysAudioItem))
      texts << QStringLiteral("toolbar audio route");
    entry.keywords = FeatureSearchIndexBuilder::keywordTokens(texts);
    entry.resultKind = FeatureSearchResultKind::relatedGuide;
    entry.diagramGuideID = id;
    entry.diagramAnchorId = defaultDiagramAnchor(id);
    entries << entry;
  }
  return entries;
}

}  // namespace

FeatureSearchIndexBuilder::FeatureSearchIndexBuilder() : FeatureSearchIndexBuilder(&FeatureCatalogEnvironment::live) {}

FeatureSearchIndexBuilder::FeatureSearchIndexBuilder(EnvironmentSource environment)
    : m_environment(std::move(environment)) {}

QList<FeatureSearchEntry> FeatureSearchIndexBuilder::entries(const AppSettings& settings) const {
  const FeatureCatalogEnvironment environment = m_environment ? m_environment() : FeatureCatalogEnvironment::live();
  return entries(QuilloraFeatureCatalog::sections(settings, environment), settings);
}

QList<FeatureSearchEntry> FeatureSearchIndexBuilder::entries(const QList<QuilloraFeatureSection>& sections,
                                                             const AppSettings& settings) {
  QList<FeatureSearchEntry> all;
  QSet<QString> itemIds;
  for (const QuilloraFeatureSection& section : sections) {
    for (const QuilloraFeatureItem& item : section.items) {
      all << articleEntry(section, item);
      itemIds.insert(item.id);
    }
  }
  all << diagramEntries(sections, itemIds);
  all << relatedGuideEntries(sections, itemIds, settings);
  return all;
}

const QStringList& FeatureSearchIndexBuilder::ignoredTokens() {
  static const QStringList tokens{QStringLiteral("sc"), QStringLiteral("appcore"), QStringLiteral("cameracore"),
                                  QStringLiteral("wkwebview")};
  return tokens;
}

QStringList FeatureSearchIndexBuilder::keywordTokens(const QStringList& texts) {
  QStringList tokens;
  QSet<QString> seen;
  for (const QString& token : ignoredTokens()) seen.insert(token);
  for (const QString& text : texts) {
    for (const QString& token : searchTokens(text, 2)) {
      if (seen.contains(token)) continue;
      seen.insert(token);
      tokens << token;
    }
  }
  return tokens;
}

std::optional<QString> defaultDiagramAnchor(GuideWindowID id) {
  switch (id) {
    case GuideWindowID::featureNavAppBehavior:
    case GuideWindowID::featureNavAppearance: return QStringLiteral("menuBar");
    case GuideWindowID::allDisplaysAudio:
    case GuideWindowID::toolkitComponents:
    case GuideWindowID::floatingToolkitLook:
    case GuideWindowID::settingsWindowStyle:
    case GuideWindowID::featureNavSettingsSections:
    case GuideWindowID::featureNavBuriedTools:
    case GuideWindowID::featureNavRecordingDepth: return QStringLiteral("intro");
    default: return std::nullopt;
  }
}

QString diagramSummary(GuideWindowID id) {
  switch (id) {
    case GuideWindowID::allDisplaysAudio:
      return QStringLiteral("Choose one-file versus every-file audio routing when recording all displays at once.");
    case GuideWindowID::toolkitComponents:
      return QStringLiteral("Labels every control on the on-screen floating toolkit bar.");
    case GuideWindowID::floatingToolkitLook:
      return QString::fromUtf8("Opens Settings Window & Menu → On-Screen Toolkit (toolbar opacity and collapse mode "
                               "live there now).");
    case GuideWindowID::settingsWindowStyle:
      return QStringLiteral("Change the Settings window frame, title bar, tab strip, Boolean controls, menu dropdown, "
                            "On-Screen Toolkit, Multi-Region session panel, What Appears in Recordings, quit-protection "
                            "overlay, parked card pop-in, Settings Windows, and Tips and guidance.");
    case GuideWindowID::featureNavAppBehavior:
      return QStringLiteral("Navigate App Behavior settings for toolkit, quit protection, and capture behavior.");
    case GuideWindowID::featureNavSettingsSections:
      return QStringLiteral("Step-by-step map for opening Settings Sections, full tabs, settings slices, and the "
                            "Support group (Application with Explore Features and Privacy & Credits, Open Source & "
                            "Licenses, and Remove Quillora).");
    case GuideWindowID::featureNavAppearance:
      return QStringLiteral("Find theme, color vision, tray icon, window highlight, and Settings Window & Menu options "
                            "on the Appearance tab.");
    case GuideWindowID::featureNavBuriedTools:
      return QStringLiteral("Enable built-in tools hidden from the tray menu and floating toolkit.");
    case GuideWindowID::featureNavRecordingDepth:
      return QStringLiteral("Follow the path to reach engine, target, and display controls on the Recording tab.");
    default: return GuideWindowIDs::title(id);
  }
}
