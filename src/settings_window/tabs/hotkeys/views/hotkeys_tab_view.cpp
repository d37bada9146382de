#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/normalized_search_text.h"
#include "hotkeys/views/quick_actions_launcher_window.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cards/views/hotkey_cards.h"
#include "ui/controls/views/readable_text_button.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/hotkeys/hotkeys_tab_layout.h"
#include "settings_window/tabs/hotkeys/hotkeys_tab_search.h"
#include "settings_window/tabs/hotkeys/views/desktop_shortcuts_notice.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_bar.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_search_results_panel.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/themed_root.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kHotkeysHighlightMs = 1500;
constexpr int kHotkeysSecondScrollMs = 150;
constexpr int kHotkeysDefaultPadding = 16;

QColor hotkeysTabBlue() { return colorblindAdjustedColor(QColor(0, 122, 255)); }
QColor hotkeysTabRed() { return colorblindAdjustedColor(QColor(255, 59, 48)); }

SettingsPopoutHotkeysCard* makeHotkeysCard(SettingsPopoutCardID id, AppSettings& settings, HotkeyManager& manager,
                                           Scheduler& scheduler) {
  switch (id) {
    case SettingsPopoutCardID::screenshotShortcuts: return new SettingsPopoutScreenshotShortcutsCard(settings, manager, scheduler);
    case SettingsPopoutCardID::multiDisplayCaptureHotkeys:
      return new SettingsPopoutMultiDisplayCaptureHotkeysCard(settings, manager, scheduler);
    case SettingsPopoutCardID::recordingHotkeys: return new SettingsPopoutRecordingHotkeysCard(settings, manager, scheduler);
    case SettingsPopoutCardID::cameraHotkeys: return new SettingsPopoutCameraHotkeysCard(settings, manager, scheduler);
    case SettingsPopoutCardID::generalHotkeys: return new SettingsPopoutGeneralHotkeysCard(settings, manager, scheduler);
    case SettingsPopoutCardID::magnifierHotkeys: return new SettingsPopoutMagnifierHotkeysCard(settings, manager, scheduler);
    default: return nullptr;
  }
}

}  // namespace

HotkeysTabView::HotkeysTabView(AppSettings& settings, HotkeyManager& manager, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_manager(manager), m_scheduler(settings.scheduler()) {
  setObjectName(QStringLiteral("HotkeysTabView"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* barRow = new QHBoxLayout;
  barRow->setContentsMargins(kHotkeysDefaultPadding, 12, kHotkeysDefaultPadding, 0);
  m_searchBar = new HotkeysTabSearchBar(hotkeysTabBlue());
  barRow->addWidget(m_searchBar);
  stack->addLayout(barRow);

  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("hotkeysTabScroll"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  // As tall as the cards need at the width the page has: a wrapped text's minimum height is the
  // one it needs at its narrowest, which the scroll area would otherwise give the page, blank
  // below the last card.
  content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kHotkeysDefaultPadding, kHotkeysDefaultPadding, kHotkeysDefaultPadding, kHotkeysDefaultPadding);
  column->setSpacing(24);

  m_results = new HotkeysTabSearchResultsPanel(manager);
  m_results->onSelect = [this](const HotkeysTabSearchEntry& entry) { selectSearchResult(entry); };
  m_results->hide();
  column->addWidget(m_results);

  m_browse = new QWidget;
  m_browse->setObjectName(QStringLiteral("hotkeysTabBrowse"));
  auto* browseColumn = new QVBoxLayout(m_browse);
  browseColumn->setContentsMargins(0, 0, 0, 0);
  browseColumn->setSpacing(24);
  browseColumn->addWidget(makeHeader());
  if (auto* desktop = DesktopShortcutsNotice::makeFor(manager)) browseColumn->addWidget(desktop);
  m_notice = new InformationalNoticeRow(
      QStringLiteral("Click on a hotkey button to customize it. Use modifier keys (Ctrl, Alt, Shift, Super) combined "
                     "with other keys."),
      hotkeysTabRed());
  m_notice->setObjectName(QStringLiteral("hotkeysTabNotice"));
  browseColumn->addWidget(m_notice);
  m_cardsColumn = new QVBoxLayout;
  m_cardsColumn->setSpacing(24);
  browseColumn->addLayout(m_cardsColumn);
  column->addWidget(m_browse);
  column->addStretch(1);
  m_scroll->setWidget(content);
  stack->addWidget(m_scroll, 1);

  connect(m_searchBar, &HotkeysTabSearchBar::queryChanged, this, [this] { searchQueryChanged(); });
  connect(&m_settings, &AppSettings::settingChanged, this, [this] {
    refreshBrowseContent();
    if (isSearching()) refreshResults();
  });
  connect(&m_manager, &HotkeyManager::hotkeysChanged, this, [this] {
    if (isSearching()) refreshResults();
  });
  refreshBrowseContent();
}

QWidget* HotkeysTabView::makeHeader() {
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("hotkeysTabHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 12);
  row->addWidget(new SettingsTabHeaderIcon(QStringLiteral("keyboard.fill"), hotkeysTabBlue()), 0, Qt::AlignVCenter);
  auto* title =
      new SettingsText(QStringLiteral("Keyboard Shortcuts"), SettingsTextStyle::headerTitle, QFont::Bold, SettingsText::Tone::primary);
  row->addWidget(title, 0, Qt::AlignVCenter);
  row->addStretch(1);
  auto* sections = new QPushButton(QStringLiteral("Open Settings Sections…"));
  sections->setObjectName(QStringLiteral("hotkeysOpenSettingsSections"));
  connect(sections, &QPushButton::clicked, this, [this] {
    if (const auto& show = m_manager.actionTargets().showSettingsPopoutLauncher)
      show();
    else
      qlog(QStringLiteral("⚠️ HotkeysTab: Settings Sections launcher is not wired"));
  });
  auto* quickActions = new QPushButton(QStringLiteral("Open Quick Actions…"));
  quickActions->setObjectName(QStringLiteral("hotkeysOpenQuickActions"));
  connect(quickActions, &QPushButton::clicked, this, [this] { QuickActionsLauncherWindow::show(m_manager); });
  auto* clearAll = new ReadableTextButton(QStringLiteral("Clear All Shortcuts"), hotkeysTabRed);
  clearAll->setObjectName(QStringLiteral("hotkeysClearAll"));
  connect(clearAll, &QPushButton::clicked, this, &HotkeysTabView::confirmClearAllShortcuts);
  for (QPushButton* button : {sections, quickActions, static_cast<QPushButton*>(clearAll)}) {
    button->setAutoDefault(false);
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  return header;
}

bool HotkeysTabView::isSearching() const { return !normalizedSearchText(m_searchBar->query()).isEmpty(); }

void HotkeysTabView::setSearchQuery(const QString& query) { m_searchBar->setQuery(query); }

void HotkeysTabView::searchQueryChanged() {
  const bool searching = isSearching();
  if (searching) refreshResults();
  m_results->setVisible(searching);
  m_browse->setVisible(!searching);
  const bool searchEnded = m_wasSearching && !searching;
  m_wasSearching = searching;
  if (searchEnded && m_pending) scrollToPendingTarget();
}

void HotkeysTabView::refreshResults() {
  const QList<HotkeysTabSearchEntry> entries = HotkeysTabSearchIndex::entries(HotkeysTabLayout::settingsFor(m_settings));
  m_results->setResults(HotkeysTabSearchIndex::search(m_searchBar->query(), entries, m_manager), m_searchBar->query());
}

void HotkeysTabView::refreshBrowseContent() {
  m_notice->setVisible(m_settings.showInformationNotes());
  const QList<SettingsPopoutCardID> shown = HotkeysTabLayout::shownCards(HotkeysTabLayout::settingsFor(m_settings));
  if (shown != m_shownCards) {
    m_shownCards = shown;
    rebuildCards();
  }
}

// A card the settings no longer call for is removed, not hidden, so nothing of it can be reached.
void HotkeysTabView::rebuildCards() {
  for (auto it = m_cards.begin(); it != m_cards.end();) {
    if (m_shownCards.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->hide();
    it.value()->deleteLater();
    it = m_cards.erase(it);
  }
  for (qsizetype i = 0; i < m_shownCards.size(); ++i) {
    const SettingsPopoutCardID id = m_shownCards.at(i);
    SettingsPopoutHotkeysCard* card = m_cards.value(id);
    if (!card) {
      card = makeHotkeysCard(id, m_settings, m_manager, m_scheduler);
      card->setObjectName(HotkeysTabLayout::cardScrollID(id));
      card->setHighlightedScrollTarget(m_highlighted);
      m_cards.insert(id, card);
    }
    m_cardsColumn->removeWidget(card);
    m_cardsColumn->insertWidget(int(i), card);
  }
}

void HotkeysTabView::selectSearchResult(const HotkeysTabSearchEntry& entry) {
  const QString target = CustomHotkeyRow::scrollIdentity(entry.action);
  m_pending = target;
  m_highlighted = target;
  applyHighlight();
  m_searchBar->setQuery(QString());
  // A later choice owns the highlight; this one's timer then leaves it alone.
  m_scheduler.after(
      kHotkeysHighlightMs,
      [this, target] {
        if (m_highlighted != target) return;
        m_highlighted.reset();
        applyHighlight();
      },
      this);
}

void HotkeysTabView::applyHighlight() {
  for (SettingsPopoutHotkeysCard* card : std::as_const(m_cards)) card->setHighlightedScrollTarget(m_highlighted);
}

void HotkeysTabView::scrollToPendingTarget() {
  const QString target = *m_pending;
  QPointer<HotkeysTabView> self(this);
  m_scheduler.async([self, target] {
    if (self) self->centreOn(target);
  });
  m_scheduler.after(
      kHotkeysSecondScrollMs,
      [this, target] {
        centreOn(target);
        m_pending.reset();
      },
      this);
}

// A row the cards do not show scrolls nowhere.
void HotkeysTabView::centreOn(const QString& target) {
  QWidget* content = m_scroll->widget();
  auto* row = content->findChild<CustomHotkeyRow*>(target);
  if (!row || !row->isVisibleTo(content)) return;
  // The cards have just come back: settle their geometry before measuring.
  // (The scroll area hears of a new content size through its viewport's layout request.)
  content->layout()->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const int centre = row->mapTo(content, QPoint(0, row->height() / 2)).y();
  QScrollBar* bar = m_scroll->verticalScrollBar();
  bar->setValue(qBound(bar->minimum(), centre - m_scroll->viewport()->height() / 2, bar->maximum()));
}

void HotkeysTabView::confirmClearAllShortcuts() {
  AlertRequest request;
  request.title = QStringLiteral("Clear All Keyboard Shortcuts?");
  request.message = QStringLiteral(
      "This removes every global shortcut assigned to Quillora. None of these actions will run from the keyboard until "
      "you set new shortcuts here. If you use support resources, they remain available if you need help. This cannot "
      "be undone except by assigning shortcuts again.");
  request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Clear All")};
  request.cancelButton = 0;
  request.defaultButton = 0;
  request.destructiveButton = 1;
  QPointer<HotkeysTabView> self(this);
  AlertPresenter::current().present(request, [self](int button) {
    if (self && button == 1) self->m_manager.clearAllHotkeys();
  });
}
