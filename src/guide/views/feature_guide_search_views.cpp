#include "guide/views/feature_guide_search_views.h"

#include "guide/catalog/feature_guide_actions.h"
#include "guide/search/feature_search_index_builder.h"
#include "guide/search/feature_search_service.h"
#include "guide/views/feature_guide_rows.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QToolButton>

using namespace GuideViewParts;

namespace feature_guide_search_detail {

// A result row's surface; with a tap action a click anywhere on it runs the action.
class ResultRowSurface : public GuideSurface {
 public:
  explicit ResultRowSurface(std::function<void()> tap) : GuideSurface(10), m_tap(std::move(tap)) {
    if (m_tap) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (m_tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      event->accept();
      m_tap();
      return;
    }
    GuideSurface::mouseReleaseEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (m_tap) event->accept();
    else GuideSurface::mousePressEvent(event);
  }

 private:
  std::function<void()> m_tap;
};

// An engine badge: the label on a capsule.
class EngineBadgeView : public QWidget {
 public:
  explicit EngineBadgeView(const FeatureGuideSearchViews::Badge& badge) : m_badge(badge) {
    setObjectName(QStringLiteral("featureSearchEngineBadge"));
    setAccessibleName(badge.label);
    QFont f = font();
    f.setPixelSize(9);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QString label() const { return m_badge.label; }
  bool isNotAvailableOn() const { return m_badge.notAvailableOn; }
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_badge.label) + 16, metrics.height() + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    QColor textColour;
    if (m_badge.notAvailableOn) {
      painter.fillPath(capsule, primaryAt(this, 0.06));
      painter.setPen(QPen(primaryAt(this, 0.1), 0.5));
      textColour = ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(this));
    } else {
      const QColor colour = FeatureAccents::color(m_badge.accent);
      QColor fill = colour;
      fill.setAlphaF(0.14f);
      QColor stroke = colour;
      stroke.setAlphaF(0.28f);
      painter.fillPath(capsule, fill);
      painter.setPen(QPen(stroke, 0.5));
      textColour = colour;
    }
    painter.drawPath(capsule);
    painter.setPen(textColour);
    painter.drawText(rect(), Qt::AlignCenter, m_badge.label);
  }

 private:
  FeatureGuideSearchViews::Badge m_badge;
};

QWidget* responseHeader(FeatureSearchResponseHeader header) {
  const FeatureGuideSearchViews::HeaderLook look = FeatureGuideSearchViews::headerLook(header);
  auto* surface = new GuideSurface(12);
  surface->setObjectName(QStringLiteral("featureSearchResponseHeader"));
  surface->setAccessibleName(look.title);
  auto* layout = row(surface, 14, QMargins(14, 14, 14, 14));
  QColor bar = FeatureAccents::color(look.accent);
  bar.setAlphaF(0.85f);
  layout->addWidget(new GuideAccentBar(bar, 4, 4));
  layout->addWidget(symbol(look.symbol, 11, FeatureAccents::color(look.accent)), 0, Qt::AlignTop);
  layout->addWidget(headline(look.title), 1);
  return surface;
}

QWidget* loadingState() {
  auto* loading = new QWidget;
  loading->setObjectName(QStringLiteral("featureSearchLoading"));
  loading->setAccessibleName(QStringLiteral("Searching"));
  auto* layout = row(loading, 10, QMargins(4, 0, 4, 0));
  auto* spinner = new QProgressBar;
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(48, 6);
  layout->addWidget(spinner, 0, Qt::AlignVCenter);
  layout->addWidget(text(QStringLiteral("Searching…"), SettingsTextStyle::subheadline, QFont::Normal,
                         SettingsText::Tone::secondary));
  layout->addStretch(1);
  return loading;
}

QWidget* noResultsState(const QString& query) {
  auto* state = new QWidget;
  state->setObjectName(QStringLiteral("featureSearchNoResults"));
  auto* stack = column(state, 14);
  stack->addWidget(responseHeader(FeatureSearchResponseHeader::noResults));
  auto* texts = new QWidget;
  auto* textStack = column(texts, 8, QMargins(4, 0, 4, 0));
  textStack->addWidget(text(FeatureGuideSearchViews::noResultsText(query), SettingsTextStyle::subheadline));
  textStack->addWidget(
      text(QStringLiteral("Try a different keyword, a feature name, or clear search to browse the full guide."),
           SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  stack->addWidget(texts);
  return state;
}

QWidget* trailingSpaceRow(QWidget* widget) {
  auto* holder = new QWidget;
  auto* layout = row(holder, 6);
  layout->addWidget(widget);
  layout->addStretch(1);
  return holder;
}

}  // namespace feature_guide_search_detail

using namespace feature_guide_search_detail;

FeatureGuideSearchBar::FeatureGuideSearchBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("featureGuideSearchBar"));
  auto* layout = row(this, 8, QMargins(28 + 12, 12 + 9, 28 + 12, 12 + 9));
  auto* home = new QToolButton;
  home->setObjectName(QStringLiteral("featureGuideHomeButton"));
  home->setAutoRaise(true);
  home->setFixedSize(28, 28);
  // The symbol, not an emoji: a desktop without a colour emoji font draws an emoji as a box.
  auto* homeSymbol = new QHBoxLayout(home);
  homeSymbol->setContentsMargins(0, 0, 0, 0);
  QWidget* house = secondarySymbol(QStringLiteral("house.fill"), 15);
  house->setAttribute(Qt::WA_TransparentForMouseEvents);
  homeSymbol->addWidget(house, 0, Qt::AlignCenter);
  home->setAccessibleName(QStringLiteral("Guide home"));
  home->setAccessibleDescription(QStringLiteral("Returns to the top of the features guide"));
  home->setToolTip(QStringLiteral("Return to guide home"));
  m_home = home;
  connect(home, &QToolButton::clicked, this, &FeatureGuideSearchBar::goHome);
  layout->addWidget(home);
  layout->addWidget(secondarySymbol(QStringLiteral("magnifyingglass"), 13));
  m_field = new QLineEdit;
  m_field->setObjectName(QStringLiteral("featureGuideSearchField"));
  m_field->setFrame(false);
  m_field->setPlaceholderText(QStringLiteral("Search features"));
  m_field->setMaxLength(kMaxQueryLength);
  QFont fieldFont = m_field->font();
  fieldFont.setPixelSize(13);
  m_field->setFont(fieldFont);
  m_field->setAccessibleName(QStringLiteral("Search Quillora features"));
  m_field->setAccessibleDescription(QStringLiteral("Type a keyword to find features, diagrams, and related guides"));
  m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
  followPalette();
  layout->addWidget(m_field, 1);
  auto* clear = new QToolButton;
  clear->setObjectName(QStringLiteral("featureGuideClearButton"));
  clear->setAutoRaise(true);
  clear->setFixedSize(22, 22);
  auto* clearSymbol = new QHBoxLayout(clear);
  clearSymbol->setContentsMargins(0, 0, 0, 0);
  QWidget* cross = secondarySymbol(QStringLiteral("xmark.circle.fill"), 13);
  cross->setAttribute(Qt::WA_TransparentForMouseEvents);
  clearSymbol->addWidget(cross, 0, Qt::AlignCenter);
  clear->setAccessibleName(QStringLiteral("Clear search"));
  clear->setToolTip(QStringLiteral("Clear search"));
  clear->setVisible(false);
  m_clear = clear;
  connect(clear, &QToolButton::clicked, m_field, [this] { m_field->clear(); });
  // Spaces alone count: the clear button follows the text as typed.
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
  layout->addWidget(clear);
}

void FeatureGuideSearchBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) followPalette();
}

// The field is see-through over the bar's own fill, and its text and placeholder take the
// theme's colours each time the theme changes (a style sheet would keep the colours the field
// had when it was first shown: dark text on High Contrast's black).
void FeatureGuideSearchBar::followPalette() {
  if (!m_field) return;
  QPalette fieldPalette = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    fieldPalette.setColor(group, QPalette::Base, Qt::transparent);
  m_field->setPalette(fieldPalette);
}

void FeatureGuideSearchBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF field = QRectF(rect()).adjusted(28.25, 12.25, -28.25, -12.25);
  QPainterPath shape;
  shape.addRoundedRect(field, 10, 10);
  painter.fillPath(shape, primaryAt(this, 0.04));
  QColor outline = FeatureAccents::color(FeatureAccent::blue);
  outline.setAlphaF(0.18f);
  painter.setPen(QPen(outline, 0.5));
  painter.drawPath(shape);
}

namespace FeatureGuideSearchViews {

HeaderLook headerLook(FeatureSearchResponseHeader header) {
  switch (header) {
    case FeatureSearchResponseHeader::helpful:
      return {QStringLiteral("sparkles"), QStringLiteral("Maybe you'll find this helpful"), FeatureAccent::blue};
    case FeatureSearchResponseHeader::disambiguation:
      return {QStringLiteral("arrow.triangle.branch"), QStringLiteral("You might be looking for one of these"),
              FeatureAccent::teal};
    case FeatureSearchResponseHeader::noResults:
      return {QStringLiteral("magnifyingglass"), QStringLiteral("Query not found"), FeatureAccent::orange};
  }
  return {};
}

QString engineLabel(FeatureSearchEngineScope scope) {
  switch (scope) {
    case FeatureSearchEngineScope::mobilityCore: return QStringLiteral("MobilityCore");
    case FeatureSearchEngineScope::appCore: return QStringLiteral("AppCore");
    case FeatureSearchEngineScope::cameraCore: return QStringLiteral("CameraCore");
    case FeatureSearchEngineScope::bothScreenEngines: return QStringLiteral("MobilityCore & AppCore");
    case FeatureSearchEngineScope::allEngines: return QStringLiteral("All engines");
    case FeatureSearchEngineScope::notApplicable: return {};
  }
  return {};
}

namespace {
FeatureAccent engineAccent(FeatureSearchEngineScope scope) {
  switch (scope) {
    case FeatureSearchEngineScope::mobilityCore: return FeatureAccent::blue;
    case FeatureSearchEngineScope::appCore: return FeatureAccent::orange;
    case FeatureSearchEngineScope::cameraCore: return FeatureAccent::pink;
    case FeatureSearchEngineScope::bothScreenEngines: return FeatureAccent::teal;
    case FeatureSearchEngineScope::allEngines: return FeatureAccent::purple;
    case FeatureSearchEngineScope::notApplicable: break;
  }
  return FeatureAccent::gray;
}
}  // namespace

QList<Badge> engineBadges(FeatureSearchEngineScope scope, const QList<FeatureSearchEngineScope>& notAvailableOn) {
  QList<FeatureSearchEngineScope> missing;
  for (FeatureSearchEngineScope other : notAvailableOn)
    if (other != FeatureSearchEngineScope::notApplicable) missing << other;
  QList<Badge> badges;
  if (scope != FeatureSearchEngineScope::notApplicable) badges << Badge{engineLabel(scope), false, engineAccent(scope)};
  for (FeatureSearchEngineScope other : missing)
    badges << Badge{QStringLiteral("Not on ") + engineLabel(other), true, engineAccent(other)};
  return badges;
}

QString noResultsText(const QString& query) {
  // A long query would widen the page: its start is enough to recognise it.
  const QString shown = query.size() > 60 ? query.left(59) + QChar(0x2026) : query;
  return QStringLiteral("Nothing in this guide matched “") + shown + QStringLiteral("”.");
}

void activateResult(const FeatureSearchEntry& entry, const SelectEntry& onSelectEntry, const ShowDiagram& onShowDiagram) {
  if (entry.resultKind == FeatureSearchResultKind::article) {
    if (onSelectEntry) onSelectEntry(entry);
    return;
  }
  if (!entry.diagramGuideID) return;
  const std::optional<QString> anchor = entry.diagramAnchorId ? entry.diagramAnchorId
                                                              : defaultDiagramAnchor(*entry.diagramGuideID);
  std::optional<FeatureGuideFocus> focus;
  if (anchor) focus = FeatureGuideFocus{*anchor, entry.title};
  if (onShowDiagram) onShowDiagram(*entry.diagramGuideID, focus);
}

QWidget* resultRow(const FeatureSearchEntry& entry, const SelectEntry& onSelectEntry, const ShowDiagram& onShowDiagram) {
  const bool hasInline = entry.inlineAction.has_value();
  auto activate = [entry, onSelectEntry, onShowDiagram] { activateResult(entry, onSelectEntry, onShowDiagram); };
  auto* surface = new ResultRowSurface(hasInline ? std::function<void()>() : std::function<void()>(activate));
  surface->setObjectName(QStringLiteral("featureSearchResult.") + entry.id);
  auto* stack = column(surface, 8, QMargins(12, 10, 12, 10));
  stack->addWidget(text(entry.title, SettingsTextStyle::subheadline, QFont::Bold));
  if (!entry.snippet.isEmpty()) {
    SettingsText* snippet = text(entry.snippet, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
    snippet->setObjectName(QStringLiteral("featureSearchResultSnippet"));
    stack->addWidget(snippet);
  }
  const QList<Badge> badges = engineBadges(entry.engineScope, entry.notAvailableOn);
  if (!badges.isEmpty()) {
    auto* badgeRow = new QWidget;
    badgeRow->setObjectName(QStringLiteral("featureSearchEngineBadges"));
    auto* line = row(badgeRow, 6);
    for (const Badge& badge : badges) line->addWidget(new EngineBadgeView(badge));
    line->addStretch(1);
    stack->addWidget(badgeRow);
  }
  if (entry.visibilityNote && !entry.visibilityNote->isEmpty())
    stack->addWidget(FeatureGuideRows::visibilityCallout(FeatureAccent::orange, *entry.visibilityNote));
  if (!entry.accessPathSteps.isEmpty()) {
    auto* where = new QWidget;
    auto* whereStack = column(where, 6);
    whereStack->addWidget(
        text(QStringLiteral("Where to find it:"), SettingsTextStyle::caption, QFont::Medium, SettingsText::Tone::secondary));
    whereStack->addWidget(FeatureGuideRows::accessBreadcrumb(entry.accessPathSteps));
    stack->addWidget(where);
  }
  if (hasInline) {
    const FeatureGuideRows::InlineActionLook look = FeatureGuideRows::inlineActionLook(*entry.inlineAction);
    stack->addWidget(text(look.description, SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary));
    stack->addWidget(trailingSpaceRow(FeatureGuideRows::inlineActionButton(*entry.inlineAction)));
    QAbstractButton* show = glassyButton(QStringLiteral("Show in guide"), adjusted(SystemColors::teal()), false,
                                         QStringLiteral("Scrolls to this feature in the guide"));
    show->setObjectName(QStringLiteral("featureSearchResultAction"));
    QObject::connect(show, &QAbstractButton::clicked, show, [entry, onSelectEntry] {
      if (onSelectEntry) onSelectEntry(entry);
    });
    stack->addWidget(trailingSpaceRow(show));
  } else {
    QString title = QStringLiteral("Show in guide");
    QString hint = QStringLiteral("Scrolls to this feature in the guide");
    if (entry.resultKind == FeatureSearchResultKind::diagram) {
      title = QStringLiteral("Open diagram");
      hint = QStringLiteral("Opens the navigation diagram for this feature");
    } else if (entry.resultKind == FeatureSearchResultKind::relatedGuide) {
      title = QStringLiteral("Open guide");
      hint = QStringLiteral("Opens the related guide window");
    }
    QAbstractButton* button = glassyButton(title, adjusted(SystemColors::teal()), false, hint);
    button->setObjectName(QStringLiteral("featureSearchResultAction"));
    QObject::connect(button, &QAbstractButton::clicked, button, activate);
    stack->addWidget(trailingSpaceRow(button));
    surface->setAccessibleName(entry.title);
    surface->setAccessibleDescription(hint);
  }
  return surface;
}

QWidget* resultsPanel(const std::optional<FeatureSearchResponse>& response, const SelectEntry& onSelectEntry,
                      const ShowDiagram& onShowDiagram) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("featureSearchResultsPanel"));
  auto* stack = column(panel, 20, QMargins(28, 24, 28, 24));
  if (!response) {
    stack->addWidget(loadingState());
    return panel;
  }
  if (response->header == FeatureSearchResponseHeader::noResults || response->clusters.isEmpty()) {
    stack->addWidget(noResultsState(response->query));
    return panel;
  }
  stack->addWidget(responseHeader(response->header));
  for (const FeatureSearchCluster& cluster : response->clusters) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("featureSearchCluster.") + cluster.id);
    auto* blockStack = column(block, 10);
    auto* titleRow = new QWidget;
    auto* line = row(titleRow, 8);
    const QString clusterSymbol = FeatureSearchService::clusterSymbols().value(cluster.id);
    if (!clusterSymbol.isEmpty()) line->addWidget(secondarySymbol(clusterSymbol, 11));
    SettingsText* title = text(cluster.title, SettingsTextStyle::subheadline, QFont::DemiBold, SettingsText::Tone::secondary);
    title->setAccessibleName(cluster.title);
    line->addWidget(title, 1);
    blockStack->addWidget(titleRow);
    for (const FeatureSearchEntry& entry : cluster.entries) blockStack->addWidget(resultRow(entry, onSelectEntry, onShowDiagram));
    stack->addWidget(block);
  }
  return panel;
}

}  // namespace FeatureGuideSearchViews
