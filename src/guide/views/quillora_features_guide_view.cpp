#include "guide/views/quillora_features_guide_view.h"

#include "guide/catalog/quillora_feature_catalog.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide/search/feature_search_service.h"
#include "guide/views/feature_guide_rows.h"
#include "guide/views/feature_guide_search_views.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/normalized_search_text.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

FeatureGuideCataloguePage::FeatureGuideCataloguePage(AppSettings& settings, HotkeyManager* hotkeys,
                                                     CatalogueSource catalogue, QWidget* parent, bool inSlices)
    : GuideRebuildingView(settings, parent), m_catalogue(std::move(catalogue)), m_inSlices(inSlices) {
  setObjectName(QStringLiteral("featureGuideCataloguePage"));
  // In slices every header and row is made again in a new look: the theme's event stops here.
  if (inSlices) ThemedRoot::markRestylesItsContent(this);
  // Any setting may add, drop or reword an item; many changes in one turn give one update, and
  // only what changed is built again (the page holds thousands of widgets).
  connect(&settings, &AppSettings::settingChanged, this, [this] { scheduleUpdate(); });
  if (hotkeys) connect(hotkeys, &HotkeyManager::hotkeysChanged, this, [this] { scheduleUpdate(); });
  rebuildNow();
}

namespace {

// A new widget starts at the width it will have, so that its first layout measures its wrapped
// texts at that width, once, instead of at its starting size and again when it is placed.
template <typename Widget>
Widget* atWidth(Widget* widget, int width) {
  if (width > 0) widget->resize(width, widget->height());
  return widget;
}

// A widget placed in a page on show is shown by its layout on a later turn of the event loop,
// and showing it polishes every widget it holds: done here instead, so that the slice that made
// it pays for it (and stops in time) rather than an event of its own after the slice.
void showNow(QWidget* widget) {
  if (widget && widget->parentWidget() && widget->parentWidget()->isVisible() && !widget->isVisible()) widget->show();
}

}  // namespace

QWidget* FeatureGuideCataloguePage::buildItems(const QuilloraFeatureSection& section, SectionWidgets& widgets) const {
  auto* items = atWidth(new QWidget, widgets.block->width());
  auto* itemStack = GuideViewParts::column(items, 10);
  widgets.rows.clear();
  for (const QuilloraFeatureItem& item : section.items) {
    QWidget* row = atWidth(FeatureGuideRows::itemRow(item, section.id), widgets.block->width());
    widgets.rows << row;
    itemStack->addWidget(row);
  }
  widgets.items = items;
  return items;
}

QWidget* FeatureGuideCataloguePage::buildContent() {
  // The page and an empty block per section; the blocks are filled by the work below.
  m_updatePending = false;
  m_target = m_catalogue();
  m_built = QList<std::optional<QuilloraFeatureSection>>(m_target.size());
  m_widgets = QList<SectionWidgets>(m_target.size());
  m_stale = QList<bool>(m_target.size(), false);
  m_restyleNext = QList<int>(m_target.size(), 0);
  m_introStale = false;
  m_restylePending = false;
  m_replaced = 0;
  m_working = true;
  auto* page = new QWidget;
  auto* stack = GuideViewParts::column(page, 24, QMargins(28, 24, 28, 24));
  m_intro = FeatureGuideRows::introCallout(FeatureAccent::blue);
  stack->addWidget(m_intro);
  for (qsizetype i = 0; i < m_target.size(); ++i) {
    auto* block = new QWidget(page);
    block->setObjectName(QStringLiteral("featureGuideSection.") + m_target[i].id);
    GuideViewParts::column(block, 14);
    m_widgets[i].block = block;
    stack->addWidget(block);
  }
  if (!m_inSlices) {
    for (qsizetype i = 0; i < m_target.size(); ++i) fillSection(i);
    m_working = false;
    QMetaObject::invokeMethod(this, &FeatureGuideCataloguePage::rebuilt, Qt::QueuedConnection);
  } else {
    // A slice now, so that the page first shows with its top; the rest in the turns after.
    QElapsedTimer slice;
    slice.start();
    for (qsizetype i = 0; i < m_target.size() && slice.elapsed() < kSliceMs; ++i) fillSection(i);
    scheduleSlice();
  }
  return page;
}

void FeatureGuideCataloguePage::fillSection(qsizetype index) {
  const QuilloraFeatureSection& section = m_target[index];
  SectionWidgets& widgets = m_widgets[index];
  auto* blockStack = static_cast<QBoxLayout*>(widgets.block->layout());
  widgets.header = atWidth(FeatureGuideRows::sectionHeader(section), widgets.block->width());
  blockStack->addWidget(widgets.header);
  blockStack->addWidget(buildItems(section, widgets));
  showNow(widgets.header);
  showNow(widgets.items);
  m_replaced += 1 + int(widgets.rows.size());
  m_built[index] = section;
  m_stale[index] = false;
}

void FeatureGuideCataloguePage::scheduleUpdate() {
  if (m_updatePending) return;
  m_updatePending = true;
  if (!m_inSlices) {
    QTimer::singleShot(0, this, [this] {
      if (m_updatePending) updateNow();
    });
    return;
  }
  scheduleSlice();
}

void FeatureGuideCataloguePage::scheduleSlice() {
  if (m_slicePending) return;
  m_slicePending = true;
  QTimer::singleShot(0, this, [this] { runSlice(); });
}

namespace {

// Puts `fresh` where `old` is in its parent's layout and lets the old one go.
void replaceInLayout(QWidget* old, QWidget* fresh) {
  QLayout* layout = old->parentWidget() ? old->parentWidget()->layout() : nullptr;
  if (layout) delete layout->replaceWidget(old, fresh);
  old->hide();
  old->deleteLater();
  showNow(fresh);
}

bool sameHeader(const QuilloraFeatureSection& a, const QuilloraFeatureSection& b) {
  return a.id == b.id && a.title == b.title && a.symbolName == b.symbolName && a.accent == b.accent &&
         a.summary == b.summary;
}

bool sameItemIds(const QuilloraFeatureSection& a, const QuilloraFeatureSection& b) {
  if (a.items.size() != b.items.size()) return false;
  for (qsizetype i = 0; i < a.items.size(); ++i)
    if (a.items[i].id != b.items[i].id) return false;
  return true;
}

}  // namespace

bool FeatureGuideCataloguePage::refreshTarget() {
  m_updatePending = false;
  ++m_updates;
  QList<QuilloraFeatureSection> sections = m_catalogue();
  bool sameSections = content() && sections.size() == m_target.size();
  for (qsizetype i = 0; sameSections && i < sections.size(); ++i) sameSections = sections[i].id == m_target[i].id;
  if (!sameSections) {
    rebuildNow();
    return false;
  }
  // A section half made again in the new look holds rows made from the catalogue as it was: if its
  // content changed meanwhile, it starts again from its header, or those rows would keep the old words.
  for (qsizetype i = 0; i < sections.size(); ++i)
    if (m_stale[i] && m_restyleNext[i] > 0 && !(sections[i] == m_target[i])) m_restyleNext[i] = 0;
  m_target = std::move(sections);
  // A build still under way goes on with the new catalogue; a finished page starts an update.
  if (!m_working) m_replaced = 0;
  m_working = true;
  return true;
}

void FeatureGuideCataloguePage::updateNow() {
  refreshTarget();
  completeNow();
}

void FeatureGuideCataloguePage::completeNow() {
  if (m_updatePending) refreshTarget();
  if (m_restylePending) beginRestyle();
  for (qsizetype i = 0; i < m_target.size(); ++i)
    while (workOnSection(i)) {
    }
  finishWork();
}

bool FeatureGuideCataloguePage::isUpToDate() const { return !m_working && !m_updatePending && !m_restylePending; }

QWidget* FeatureGuideCataloguePage::readyWidget(const QString& name) {
  const auto find = [this, &name]() -> QWidget* {
    QWidget* page = content();
    if (!page) return nullptr;
    if (page->objectName() == name) return page;
    // A row made again leaves its old widget, hidden, until it is deleted.
    const QList<QWidget*> named = page->findChildren<QWidget*>(name);
    for (QWidget* widget : named)
      if (!widget->isHidden()) return widget;
    return named.value(0);
  };
  if (isUpToDate()) return find();
  if (m_inSlices) {
    // A pick while a theme change remakes the page: done at once for every section, that would
    // hold the interface for the whole page's rows. Only once every section is built, though:
    // a section still empty above the row would put it higher than it will be.
    if (m_updatePending) refreshTarget();
    if (m_restylePending) beginRestyle();
    const bool allBuilt = std::all_of(m_built.begin(), m_built.end(), [](const auto& built) { return built.has_value(); });
    for (qsizetype i = 0; allBuilt && i < m_target.size(); ++i) {
      const QuilloraFeatureSection& section = m_target[i];
      const bool holds = std::any_of(section.items.begin(), section.items.end(), [&](const QuilloraFeatureItem& item) {
        return name == FeatureGuideRows::itemScrollTarget(section.id, item.id);
      });
      if (!holds) continue;
      while (workOnSection(i)) {
      }
      if (m_working) scheduleSlice();
      return find();
    }
  }
  completeNow();
  return find();
}

void FeatureGuideCataloguePage::runSlice() {
  m_slicePending = false;
  if (m_updatePending) refreshTarget();
  if (m_restylePending) beginRestyle();
  if (!m_working) return;
  QElapsedTimer slice;
  slice.start();
  // What is in sight first: the rest of a long page is off screen, and its turn comes after.
  QList<qsizetype> order;
  order.reserve(m_target.size());
  for (qsizetype i = 0; i < m_target.size(); ++i)
    if (m_widgets[i].block && !m_widgets[i].block->visibleRegion().isEmpty()) order << i;
  for (qsizetype i = 0; i < m_target.size(); ++i)
    if (!(m_widgets[i].block && !m_widgets[i].block->visibleRegion().isEmpty())) order << i;
  for (const qsizetype i : std::as_const(order)) {
    while (workOnSection(i)) {
      if (slice.elapsed() >= kSliceMs) {
        // The layout and paint of what changed, and whatever else waits, before the next slice.
        scheduleSlice();
        return;
      }
    }
  }
  finishWork();
}

void FeatureGuideCataloguePage::restyle() {
  if (!m_inSlices || !content() || m_target.isEmpty()) {
    scheduleRebuild();
    return;
  }
  // The theme's event and its setting arrive in the same turn: one pass serves both.
  m_restylePending = true;
  scheduleSlice();
}

void FeatureGuideCataloguePage::beginRestyle() {
  m_restylePending = false;
  ++m_restyles;
  m_introStale = true;
  for (qsizetype i = 0; i < m_stale.size(); ++i) {
    m_stale[i] = m_built[i].has_value();
    m_restyleNext[i] = 0;
  }
  if (!m_working) m_replaced = 0;
  m_working = true;
}

void FeatureGuideCataloguePage::restyleSection(qsizetype index) {
  // One piece per call, the header first and then each row in turn: a section may hold dozens of
  // rows, and made and shown at once they would hold the interface for tens of milliseconds.
  const QuilloraFeatureSection& now = m_target[index];
  SectionWidgets& widgets = m_widgets[index];
  int& next = m_restyleNext[index];
  const auto done = [&] {
    m_built[index] = now;
    m_stale[index] = false;
    next = 0;
  };
  if (next == 0) {
    QWidget* header = atWidth(FeatureGuideRows::sectionHeader(now), widgets.header->width());
    replaceInLayout(widgets.header, header);
    widgets.header = header;
    ++m_replaced;
    ++next;
    if (!now.items.isEmpty()) return;
  }
  if (!m_built[index] || !sameItemIds(now, *m_built[index]) || widgets.rows.size() != now.items.size()) {
    // Items came or went meanwhile: the rows are made again together.
    QWidget* oldItems = widgets.items;
    replaceInLayout(oldItems, buildItems(now, widgets));
    m_replaced += int(widgets.rows.size());
    done();
    return;
  }
  const qsizetype row = next - 1;
  if (row < widgets.rows.size()) {
    QWidget* fresh = atWidth(FeatureGuideRows::itemRow(now.items[row], now.id), widgets.rows[row]->width());
    replaceInLayout(widgets.rows[row], fresh);
    widgets.rows[row] = fresh;
    ++m_replaced;
    ++next;
  }
  if (next - 1 >= widgets.rows.size()) done();
}

bool FeatureGuideCataloguePage::workOnSection(qsizetype index) {
  if (m_introStale && m_intro) {
    m_introStale = false;
    QWidget* intro = atWidth(FeatureGuideRows::introCallout(FeatureAccent::blue), m_intro->width());
    replaceInLayout(m_intro, intro);
    m_intro = intro;
  }
  if (!m_built[index]) {
    fillSection(index);
    return true;
  }
  if (m_stale[index]) {
    restyleSection(index);
    return true;
  }
  if (*m_built[index] == m_target[index]) return false;
  updateSection(index);
  return true;
}

void FeatureGuideCataloguePage::finishWork() {
  if (!m_working) return;
  m_working = false;
  if (m_replaced > 0) emit rebuilt();
}

void FeatureGuideCataloguePage::updateSection(qsizetype index) {
  const QuilloraFeatureSection& now = m_target[index];
  const QuilloraFeatureSection was = *m_built[index];
  SectionWidgets& widgets = m_widgets[index];
  m_built[index] = now;
  if (!sameHeader(now, was)) {
    QWidget* header = atWidth(FeatureGuideRows::sectionHeader(now), widgets.header->width());
    replaceInLayout(widgets.header, header);
    widgets.header = header;
    ++m_replaced;
  }
  if (!sameItemIds(now, was)) {
    // Items came or went: the rows of unchanged items are kept and only the others built.
    QHash<QString, std::pair<const QuilloraFeatureItem*, QWidget*>> previous;
    for (qsizetype j = 0; j < was.items.size(); ++j) previous.insert(was.items[j].id, {&was.items[j], widgets.rows[j]});
    auto* stack = static_cast<QBoxLayout*>(widgets.items->layout());
    for (QWidget* row : std::as_const(widgets.rows)) stack->removeWidget(row);
    QList<QWidget*> rows;
    for (const QuilloraFeatureItem& item : now.items) {
      const auto kept = previous.constFind(item.id);
      if (kept != previous.cend() && *kept->first == item) {
        rows << kept->second;
        previous.remove(item.id);
        continue;
      }
      rows << atWidth(FeatureGuideRows::itemRow(item, now.id), widgets.items->width());
      ++m_replaced;
    }
    for (const auto& gone : std::as_const(previous)) {
      gone.second->hide();
      gone.second->deleteLater();
    }
    for (QWidget* row : std::as_const(rows)) stack->addWidget(row);
    widgets.rows = rows;
    return;
  }
  for (qsizetype j = 0; j < now.items.size(); ++j) {
    if (now.items[j] == was.items[j]) continue;
    QWidget* row = atWidth(FeatureGuideRows::itemRow(now.items[j], now.id), widgets.rows[j]->width());
    replaceInLayout(widgets.rows[j], row);
    widgets.rows[j] = row;
    ++m_replaced;
  }
}

QuilloraFeaturesGuideView::QuilloraFeaturesGuideView(const Services& services, QWidget* parent)
    : QWidget(parent),
      m_settings(*services.settings),
      m_scheduler(services.scheduler ? *services.scheduler : Scheduler::main()),
      m_showDiagram(services.showDiagram) {
  setObjectName(QStringLiteral("quilloraFeaturesGuide"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (services.search) {
    m_search = services.search;
  } else {
    m_ownSearch = std::make_unique<FeatureSearchService>();
    m_search = m_ownSearch.get();
  }
  if (!m_showDiagram) m_showDiagram = GuideViewParts::openGuide;
  FeatureGuideCataloguePage::CatalogueSource catalogue = services.catalogue;
  if (!catalogue) catalogue = [settings = services.settings] { return QuilloraFeatureCatalog::sections(*settings); };

  auto* layout = GuideViewParts::column(this, 0);
  m_bar = new FeatureGuideSearchBar;
  layout->addWidget(m_bar);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  layout->addWidget(divider);

  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("featureGuideScrollArea"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  auto* pageHolder = new QWidget;
  pageHolder->setAutoFillBackground(false);
  auto* pageStack = GuideViewParts::column(pageHolder, 0);
  // The catalogue at most 880 wide, centred; the results at the full width.
  m_catalogueHolder = new QWidget;
  auto* centring = GuideViewParts::row(m_catalogueHolder, 0);
  m_catalogue = new FeatureGuideCataloguePage(m_settings, services.hotkeys, catalogue, nullptr, /*inSlices=*/true);
  m_catalogue->setMaximumWidth(880);
  m_catalogue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centring->addStretch(0);
  centring->addWidget(m_catalogue, 1);
  centring->addStretch(0);
  pageStack->addWidget(m_catalogueHolder);
  pageStack->addStretch(1);
  m_scroll->setWidget(pageHolder);
  layout->addWidget(m_scroll, 1);

  connect(m_bar->field(), &QLineEdit::textChanged, this, &QuilloraFeaturesGuideView::handleSearchQueryChange);
  connect(m_bar, &FeatureGuideSearchBar::goHome, this, &QuilloraFeaturesGuideView::goHome);
  // A rebuilt page has new rows: the outline follows its row.
  connect(m_catalogue, &FeatureGuideCataloguePage::rebuilt, this, &QuilloraFeaturesGuideView::drawHighlight);
}

QuilloraFeaturesGuideView::~QuilloraFeaturesGuideView() = default;

QuilloraFeaturesGuideView* QuilloraFeaturesGuideView::makeShared() {
  Services services;
  services.settings = &AppSettings::shared();
  services.hotkeys = &HotkeyManager::shared();
  return new QuilloraFeaturesGuideView(services);
}

bool QuilloraFeaturesGuideView::isSearching() const { return !normalizedSearchText(m_bar->field()->text()).isEmpty(); }

QWidget* QuilloraFeaturesGuideView::scrollTargetWidget(const QString& target) const {
  if (target.isEmpty()) return nullptr;
  // What is asked for may be in a section still waiting for its slice.
  return m_catalogue->readyWidget(target);
}

void QuilloraFeaturesGuideView::handleSearchQueryChange(const QString& query) {
  ++m_searchGeneration;  // cancels the search that waits
  const QString normalized = normalizedSearchText(query);
  m_response.reset();
  updatePage();
  if (normalized.isEmpty()) return;
  const quint64 generation = m_searchGeneration;
  m_scheduler.after(kDebounceMs, [this, generation, query, normalized] {
    if (generation != m_searchGeneration) return;
    ++m_searchesRun;
    FeatureSearchResponse response = m_search->search(query, m_settings);
    if (generation != m_searchGeneration) return;
    // Only the answer for the query still typed reaches the screen.
    if (normalizedSearchText(m_bar->field()->text()) != normalized) return;
    m_response = std::move(response);
    updatePage();
  }, this);
}

void QuilloraFeaturesGuideView::updatePage() {
  const bool searching = isSearching();
  if (m_results) {
    m_results->hide();
    m_results->deleteLater();
    m_results = nullptr;
  }
  if (searching) {
    m_results = FeatureGuideSearchViews::resultsPanel(
        m_response, [this](const FeatureSearchEntry& entry) { selectSearchEntry(entry); },
        [this](GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) { showDiagram(id, focus); });
    auto* pageStack = static_cast<QVBoxLayout*>(m_scroll->widget()->layout());
    pageStack->insertWidget(1, m_results);
  }
  m_catalogueHolder->setVisible(!searching);
  const bool was = m_wasSearching;
  m_wasSearching = searching;
  if (was != searching) handleSearchingChange(was, searching);
}

void QuilloraFeaturesGuideView::handleSearchingChange(bool was, bool now) {
  if (was && !now && m_pending) scrollToTarget(*m_pending);
}

void QuilloraFeaturesGuideView::goHome() {
  setHighlighted(std::nullopt);
  ++m_searchGeneration;
  if (isSearching()) {
    m_pending = QString::fromLatin1(FeatureGuideRows::homeScrollTarget);
    m_bar->field()->clear();
    m_response.reset();
    return;
  }
  m_bar->field()->clear();
  m_response.reset();
  scrollToTarget(QString::fromLatin1(FeatureGuideRows::homeScrollTarget));
}

void QuilloraFeaturesGuideView::selectSearchEntry(const FeatureSearchEntry& entry) {
  if (entry.resultKind != FeatureSearchResultKind::article || !entry.catalogItemId) return;
  const QString target = FeatureGuideRows::itemScrollTarget(entry.sectionId, *entry.catalogItemId);
  m_pending = target;
  ++m_searchGeneration;
  m_bar->field()->clear();
  m_response.reset();
  setHighlighted(target);
  // Clears only its own highlight: a later choice keeps its full time.
  m_scheduler.after(kHighlightMs, [this, target] {
    if (m_highlighted == target) setHighlighted(std::nullopt);
  }, this);
}

void QuilloraFeaturesGuideView::showDiagram(GuideWindowID id, const std::optional<FeatureGuideFocus>& focus) {
  m_showDiagram(id, focus);
}

void QuilloraFeaturesGuideView::scrollToTarget(const QString& target) {
  // Twice: the page may finish its layout only by the second.
  m_scheduler.after(0, [this, target] { centreOn(target); }, this);
  m_scheduler.after(kSecondScrollMs, [this, target] {
    centreOn(target);
    m_pending.reset();
  }, this);
}

void QuilloraFeaturesGuideView::centreOn(const QString& target) {
  QWidget* widget = scrollTargetWidget(target);
  if (!widget || !widget->isVisibleTo(m_scroll->widget())) return;  // nothing carries it: no scroll
  m_scroll->widget()->layout()->activate();
  const QPoint centre = widget->mapTo(m_scroll->widget(), widget->rect().center());
  QScrollBar* bar = m_scroll->verticalScrollBar();
  const int value = std::clamp(centre.y() - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
  if (m_scrollAnimation) m_scrollAnimation->stop();
  if (bar->value() == value) return;
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(FeatureGuideScrollCoordinator::kAnimationMs);
  animation->setEasingCurve(FeatureGuideScrollCoordinator::easeInOut());
  animation->setEndValue(value);
  m_scrollAnimation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuilloraFeaturesGuideView::setHighlighted(const std::optional<QString>& target) {
  if (m_highlighted == target && (m_overlay || !target)) return;
  m_highlighted = target;
  drawHighlight();
}

void QuilloraFeaturesGuideView::drawHighlight() {
  if (m_overlay && (!m_highlighted || m_overlay->parentWidget() != scrollTargetWidget(*m_highlighted))) {
    m_overlay->fadeOutAndDelete();
    m_overlay = nullptr;
  }
  if (!m_highlighted || m_overlay) return;
  // Only item rows are outlined (the intro is scrolled to, never outlined).
  if (!m_highlighted->startsWith(QStringLiteral("featureGuide.item."))) return;
  if (QWidget* row = scrollTargetWidget(*m_highlighted)) m_overlay = new FeatureGuideHighlightOverlay(row);
}
