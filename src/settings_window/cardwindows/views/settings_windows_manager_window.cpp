#include "settings_window/cardwindows/views/settings_windows_manager_window.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cardwindows/settings_card_window_frames.h"
#include "settings_window/cardwindows/views/settings_parked_card_modeless_prompt.h"
#include "settings_window/cardwindows/views/settings_undocked_card_windows.h"
#include "settings_window/cardwindows/views/settings_window_presenting.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_frame_reporting_window.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace settings_windows_manager_detail {

using ItemID = SettingsWindowsManagerItemID;
using Entry = SettingsWindowsManagerEntry;

constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;

QPointer<SettingsWindowsManagerWindowController>& managerSlot() {
  static QPointer<SettingsWindowsManagerWindowController> slot;
  return slot;
}

struct Environment {
  QPointer<SettingsWindowsManagerStore> store;
  QPointer<SettingsUndockedCardWindows> parked;
  AppSettings* settings = nullptr;
};

Environment& environment() {
  static Environment env;
  return env;
}

std::optional<ItemID> itemOf(const QModelIndex& index) {
  const QVariant kind = index.siblingAtColumn(0).data(kKindRole);
  if (!kind.isValid()) return std::nullopt;
  return ItemID{SettingsWindowsManagerKind(kind.toInt()), index.siblingAtColumn(0).data(kKeyRole).toString()};
}

QIcon rowIcon(const Entry& entry) {
  ToolsSymbolView symbol(entry.systemImage, 16);
  symbol.setColour(colorblindAdjustedColor(SettingsWindowsManagerEntries::tint(entry.id)));
  symbol.setBadge(36, 0.18);
  symbol.resize(36, 36);
  return QIcon(symbol.grab());
}

QColor accentFor(const AppSettings& settings) {
  return colorblindAdjustedColor(settings.blueYellowColorblindModeEnabled() ? SystemColors::orange()
                                                                            : SystemColors::blue());
}

SelectorIconButton* menuIconButton(const QString& symbol) {
  auto* button = new SelectorIconButton(symbol);
  button->setCornerRadius(10);
  button->setTileSize(36, 32);
  button->setIconPointSize(14);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  return button;
}

}  // namespace settings_windows_manager_detail

using namespace settings_windows_manager_detail;

// --- View ---------------------------------------------------------------------------------------

SettingsWindowsManagerWindowView::SettingsWindowsManagerWindowView(SettingsWindowsManagerStore& store,
                                                                   SettingsUndockedCardWindows& parked,
                                                                   AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_store(store), m_parked(parked), m_settings(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* searchRow = new QWidget;
  searchRow->setObjectName(QStringLiteral("SettingsWindowsManagerSearch"));
  auto* search = new QHBoxLayout(searchRow);
  search->setContentsMargins(12, 12, 12, 8);
  search->setSpacing(8);
  auto* glass = new ToolsSymbolView(QStringLiteral("magnifyingglass"), 13);
  search->addWidget(glass);
  m_search = new QLineEdit;
  m_search->setObjectName(QStringLiteral("SettingsWindowsManagerSearchField"));
  m_search->setPlaceholderText(QStringLiteral("Search windows"));
  search->addWidget(m_search, 1);
  m_clear = new QToolButton;
  m_clear->setObjectName(QStringLiteral("SettingsWindowsManagerClearSearch"));
  m_clear->setAutoRaise(true);
  m_clear->setToolTip(QStringLiteral("Clear search"));
  m_clear->setAccessibleName(QStringLiteral("Clear search"));
  auto* clearLayout = new QHBoxLayout(m_clear);
  clearLayout->setContentsMargins(0, 0, 0, 0);
  auto* clearSymbol = new ToolsSymbolView(QStringLiteral("xmark.circle.fill"), 13, m_clear);
  clearSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
  clearLayout->addWidget(clearSymbol, 0, Qt::AlignCenter);
  m_clear->setFixedSize(22, 22);
  m_clear->hide();
  search->addWidget(m_clear);
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_clear->setVisible(!text.isEmpty());
    rebuildList();
  });
  connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
  column->addWidget(searchRow);

  m_stack = new QStackedWidget;
  m_placeholder = new QLabel;
  m_placeholder->setObjectName(QStringLiteral("SettingsWindowsManagerPlaceholder"));
  m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeading);
  m_placeholder->setContentsMargins(24, 24, 24, 24);
  m_placeholder->setWordWrap(true);
  m_stack->addWidget(m_placeholder);
  m_list = new QTreeView;
  m_list->setObjectName(QStringLiteral("SettingsWindowsManagerList"));
  m_list->setHeaderHidden(true);
  m_list->setRootIsDecorated(false);
  m_list->setItemsExpandable(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setIconSize(QSize(36, 36));
  m_list->setFrameShape(QFrame::NoFrame);
  m_model = new QStandardItemModel(this);
  m_list->setModel(m_model);
  m_list->header()->setStretchLastSection(false);
  connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SettingsWindowsManagerWindowView::listSelectionChanged);
  m_stack->addWidget(m_list);
  column->addWidget(m_stack, 1);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(12, 6, 12, 6);
  bar->setSpacing(6);

  m_bring = menuIconButton(QStringLiteral("macwindow"));
  m_bring->setObjectName(QStringLiteral("SettingsWindowsManagerBringToFront"));
  m_bring->setToolTip(QStringLiteral("Bring selected to front. Ctrl-click to bring all to front."));
  m_bring->setAccessibleName(QStringLiteral("Bring selected to front"));
  connect(m_bring, &QAbstractButton::clicked, this, &SettingsWindowsManagerWindowView::bringToFront);
  connect(m_bring, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    QAction* selected = menu.addAction(QStringLiteral("Bring selected to front"));
    selected->setObjectName(QStringLiteral("SettingsWindowsManagerBringSelectedToFront"));
    selected->setEnabled(!m_selection.isEmpty());
    connect(selected, &QAction::triggered, this, [this] { m_store.bringToFront(selection()); });
    QAction* all = menu.addAction(QStringLiteral("Bring all to front"));
    all->setObjectName(QStringLiteral("SettingsWindowsManagerBringAllToFront"));
    all->setEnabled(!m_store.entries().isEmpty());
    connect(all, &QAction::triggered, this, [this] { m_store.bringAllToFront(); });
    menu.exec(m_bring->mapToGlobal(at));
  });
  bar->addWidget(m_bring);

  m_pin = menuIconButton(QStringLiteral("pin"));
  m_pin->setObjectName(QStringLiteral("SettingsWindowsManagerPin"));
  connect(m_pin, &QAbstractButton::clicked, this, &SettingsWindowsManagerWindowView::pinOrUnpin);
  connect(m_pin, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const bool pinDisabled = selectedPinnable().isEmpty();
    bool anyPin = false;
    for (const Entry& entry : m_store.entries()) anyPin = anyPin || entry.isPinned.has_value();
    QMenu menu;
    const auto add = [&](const char* text, const char* name, bool enabled, std::function<void()> act) {
      QAction* action = menu.addAction(QString::fromUtf8(text));
      action->setObjectName(QString::fromUtf8(name));
      action->setEnabled(enabled);
      connect(action, &QAction::triggered, this, [this, act] {
        act();
        m_store.refresh();
      });
    };
    add("Pin selected", "SettingsWindowsManagerPinSelected", !pinDisabled, [this] {
      for (const ItemID& id : selection()) m_store.setPinned(true, id);
    });
    add("Unpin selected", "SettingsWindowsManagerUnpinSelected", !pinDisabled, [this] {
      for (const ItemID& id : selection()) m_store.setPinned(false, id);
    });
    add("Pin all", "SettingsWindowsManagerPinAll", anyPin, [this] { m_store.pinAll(); });
    add("Unpin all", "SettingsWindowsManagerUnpinAll", anyPin, [this] { m_store.unpinAll(); });
    menu.exec(m_pin->mapToGlobal(at));
  });
  bar->addWidget(m_pin);

  m_close = new ArchiverCompactIconButton(QStringLiteral("xmark"));
  m_close->setObjectName(QStringLiteral("SettingsWindowsManagerCloseSelected"));
  connect(m_close, &QAbstractButton::clicked, this, &SettingsWindowsManagerWindowView::closeSelected,
          Qt::QueuedConnection);
  bar->addWidget(m_close);

  m_popInSelected = new ArchiverCompactIconButton(QStringLiteral("arrow.down.left.square"));
  m_popInSelected->setObjectName(QStringLiteral("SettingsWindowsManagerPopInSelected"));
  m_popInSelected->setToolTip(QStringLiteral("Pop in selected"));
  m_popInSelected->setAccessibleName(QStringLiteral("Pop in selected"));
  connect(m_popInSelected, &QAbstractButton::clicked, this, &SettingsWindowsManagerWindowView::popInSelected,
          Qt::QueuedConnection);
  bar->addWidget(m_popInSelected);
  bar->addStretch(1);
  column->addLayout(bar);

  m_titleBarControls = new QWidget;
  auto* titleRow = new QHBoxLayout(m_titleBarControls);
  titleRow->setContentsMargins(0, 0, 0, 0);
  m_popInAll = new ArchiverCompactIconButton(QStringLiteral("arrow.down.left.square"));
  m_popInAll->setObjectName(QStringLiteral("SettingsWindowsManagerPopInAllButton"));
  m_popInAll->setToolTip(QStringLiteral("Pop In All"));
  m_popInAll->setAccessibleName(QStringLiteral("Pop in all parked cards"));
  connect(m_popInAll, &QAbstractButton::clicked, this, &SettingsWindowsManagerWindowView::popInAll,
          Qt::QueuedConnection);
  titleRow->addWidget(m_popInAll);

  connect(&m_store, &SettingsWindowsManagerStore::entriesChanged, this, &SettingsWindowsManagerWindowView::entriesChanged);
  connect(&SettingsParkedCompanionsStore::shared(), &SettingsParkedCompanionsStore::openCardIDsChanged, this,
          &SettingsWindowsManagerWindowView::refreshActions);
  connect(&m_settings, &AppSettings::settingChanged, this, &SettingsWindowsManagerWindowView::refreshActions);
  colorVisionChangeObserver(m_settings, this, [this] { rebuildList(); });
  rebuildList();
}

QString SettingsWindowsManagerWindowView::placeholderText() const {
  return m_stack->currentWidget() == m_placeholder ? m_placeholder->text() : QString();
}

void SettingsWindowsManagerWindowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_store.refresh();
  m_search->setFocus();
}

QList<ItemID> SettingsWindowsManagerWindowView::selection() const {
  QList<ItemID> ids;
  for (const Entry& entry : m_store.entries())
    if (m_selection.contains(entry.id)) ids << entry.id;
  return ids;
}

void SettingsWindowsManagerWindowView::setSelection(const QList<ItemID>& ids) {
  m_selection = QSet<ItemID>(ids.cbegin(), ids.cend());
  rebuildList();
}

// The selection follows the list: windows that are gone leave it.
void SettingsWindowsManagerWindowView::entriesChanged() {
  QSet<ItemID> listed;
  for (const Entry& entry : m_store.entries()) listed.insert(entry.id);
  m_selection.intersect(listed);
  rebuildList();
}

void SettingsWindowsManagerWindowView::rebuildList() {
  const QList<Entry>& entries = m_store.entries();
  const QList<Entry> shown = SettingsWindowsManagerEntries::filtered(entries, m_search->text());
  m_syncingSelection = true;
  m_model->clear();
  m_model->setColumnCount(2);
  if (entries.isEmpty() || shown.isEmpty()) {
    m_placeholder->setText(entries.isEmpty() ? QStringLiteral("No settings windows are open.")
                                             : QStringLiteral("No windows match your search."));
    m_stack->setCurrentWidget(m_placeholder);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
  QList<QModelIndex> selected;
  for (SettingsWindowsManagerSection section : SettingsWindowsManagerSections::allCases()) {
    QList<Entry> rows;
    for (const Entry& entry : shown)
      if (SettingsWindowsManagerSections::of(entry.id) == section) rows << entry;
    if (rows.isEmpty()) continue;
    auto* header = new QStandardItem(SettingsWindowsManagerSections::title(section));
    header->setFlags(Qt::ItemIsEnabled);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    auto* headerSpare = new QStandardItem;
    headerSpare->setFlags(Qt::ItemIsEnabled);
    m_model->appendRow({header, headerSpare});
    for (const Entry& entry : rows) {
      auto* item = new QStandardItem(entry.subtitle.isEmpty() ? entry.title : entry.title + u'\n' + entry.subtitle);
      item->setData(int(entry.id.kind), kKindRole);
      item->setData(entry.id.key, kKeyRole);
      item->setIcon(rowIcon(entry));
      item->setAccessibleText(entry.subtitle.isEmpty() ? entry.title : entry.title + QStringLiteral(", ") + entry.subtitle);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      auto* spare = new QStandardItem;
      spare->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      header->appendRow({item, spare});
      if (m_selection.contains(entry.id)) selected << item->index();
      if (entry.id.kind == SettingsWindowsManagerKind::parkedCard) {
        auto* popInButton = new QPushButton(QStringLiteral("Pop In"));
        popInButton->setObjectName(QStringLiteral("SettingsWindowsManagerRowPopIn.") + entry.id.key);
        popInButton->setAccessibleName(QStringLiteral("Pop In ") + entry.title);
        const ItemID id = entry.id;
        connect(popInButton, &QPushButton::clicked, this, [this, id] { popIn(id); }, Qt::QueuedConnection);
        m_list->setIndexWidget(spare->index(), popInButton);
      }
    }
  }
  m_list->expandAll();
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  for (const QModelIndex& index : std::as_const(selected))
    m_list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_syncingSelection = false;
  refreshActions();
}

// Rows the search hides keep their place in the selection.
void SettingsWindowsManagerWindowView::listSelectionChanged() {
  if (m_syncingSelection) return;
  for (int s = 0; s < m_model->rowCount(); ++s) {
    const QModelIndex header = m_model->index(s, 0);
    for (int r = 0; r < m_model->rowCount(header); ++r) {
      const QModelIndex index = m_model->index(r, 0, header);
      const std::optional<ItemID> id = itemOf(index);
      if (!id) continue;
      if (m_list->selectionModel()->isRowSelected(r, header)) m_selection.insert(*id);
      else m_selection.remove(*id);
    }
  }
  refreshActions();
}

QList<Entry> SettingsWindowsManagerWindowView::selectedPinnable() const {
  QList<Entry> pinnable;
  for (const Entry& entry : m_store.entries())
    if (m_selection.contains(entry.id) && entry.isPinned) pinnable << entry;
  return pinnable;
}

void SettingsWindowsManagerWindowView::refreshActions() {
  const QList<Entry> pinnable = selectedPinnable();
  bool shouldUnpin = !pinnable.isEmpty();
  for (const Entry& entry : pinnable) shouldUnpin = shouldUnpin && *entry.isPinned;
  const bool pinDisabled = pinnable.isEmpty();
  const ItemID full{SettingsWindowsManagerKind::fullSettings, {}};
  const bool onlyFull = m_selection.size() == 1 && m_selection.contains(full);
  const bool fullMixed = m_selection.contains(full) && m_selection.size() > 1;
  bool parkedSelected = false;
  for (const ItemID& id : m_selection) parkedSelected = parkedSelected || id.kind == SettingsWindowsManagerKind::parkedCard;
  const QColor accent = accentFor(m_settings);

  m_bring->setAccent(accent);
  m_bring->setEnabled(!m_store.entries().isEmpty());

  m_pin->setAccent(accent);
  m_pin->setSymbol(shouldUnpin ? QStringLiteral("pin.slash") : QStringLiteral("pin"));
  m_pin->setProminent(shouldUnpin);
  m_pin->setVisible(!onlyFull && !(fullMixed && pinDisabled));
  m_pin->setEnabled(!pinDisabled);
  m_pin->setToolTip(shouldUnpin ? QStringLiteral("Unpin selected. Ctrl-click to unpin all.")
                                : QStringLiteral("Pin selected. Ctrl-click to pin all."));
  m_pin->setAccessibleName(shouldUnpin ? QStringLiteral("Unpin selected") : QStringLiteral("Pin selected"));

  m_close->setAccent(accent);
  m_close->setEnabled(!m_selection.isEmpty());
  m_close->setToolTip(onlyFull ? QStringLiteral("Exit — closes the Settings window, does not quit the app.")
                               : QStringLiteral("Close selected"));
  m_close->setAccessibleName(onlyFull ? QStringLiteral("Exit") : QStringLiteral("Close selected"));

  m_popInSelected->setAccent(accent);
  m_popInSelected->setVisible(!onlyFull && !(fullMixed && !parkedSelected));
  m_popInSelected->setEnabled(parkedSelected);

  m_popInAll->setAccent(accent);
  m_popInAll->setVisible(SettingsParkedCompanionsStore::hasParkedCards());
}

// Ctrl, not Alt: window managers take Alt with a click (to move the window).
bool SettingsWindowsManagerWindowView::ctrlHeld() const {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void SettingsWindowsManagerWindowView::bringToFront() {
  if (ctrlHeld()) m_store.bringAllToFront();
  else m_store.bringToFront(selection());
}

void SettingsWindowsManagerWindowView::pinOrUnpin() {
  const QList<Entry> pinnable = selectedPinnable();
  bool shouldUnpin = !pinnable.isEmpty();
  for (const Entry& entry : pinnable) shouldUnpin = shouldUnpin && *entry.isPinned;
  if (ctrlHeld()) {
    if (shouldUnpin) m_store.unpinAll();
    else m_store.pinAll();
  } else {
    for (const ItemID& id : selection()) m_store.setPinned(!shouldUnpin, id);
  }
  m_store.refresh();
}

void SettingsWindowsManagerWindowView::closeSelected() {
  const QList<ItemID> ids = selection();
  for (const ItemID& id : ids) m_store.close(id);
  for (const ItemID& id : ids) m_selection.remove(id);
  m_store.refresh();
  refreshActions();
}

void SettingsWindowsManagerWindowView::popInSelected() {
  QList<SettingsPopoutCardID> cards;
  for (const ItemID& id : selection())
    if (id.kind == SettingsWindowsManagerKind::parkedCard)
      if (const auto card = id.card()) cards << *card;
  m_parked.popInFromManager(cards, window());
  m_store.refresh();
}

void SettingsWindowsManagerWindowView::popIn(const ItemID& id) {
  if (const auto card = id.card(); card && id.kind == SettingsWindowsManagerKind::parkedCard)
    m_parked.popInFromManager(QList<SettingsPopoutCardID>{*card}, window());
  m_store.refresh();
}

void SettingsWindowsManagerWindowView::popInAll() {
  if (!m_parked.parkedCardIDs().isEmpty()) {
    QPointer<SettingsUndockedCardWindows> parked(&m_parked);
    m_parked.prompts().showPopInAllConfirmation(window(), [parked] {
      if (parked) parked->popInAll();
    });
  }
  m_store.refresh();
}

// --- Window and controller ----------------------------------------------------------------------

void SettingsWindowsManagerWindowController::show() {
  QPointer<SettingsWindowsManagerWindowController>& slot = managerSlot();
  if (!slot || !slot->window()) {
    if (slot) slot->deleteLater();
    Environment& env = environment();
    slot = new SettingsWindowsManagerWindowController(env.store ? *env.store : SettingsWindowsManagerStore::shared(),
                                                      env.parked ? *env.parked : SettingsUndockedCardWindows::shared(),
                                                      env.settings ? *env.settings : AppSettings::shared());
  }
  slot->present();
}

SettingsWindowsManagerWindowController* SettingsWindowsManagerWindowController::current() { return managerSlot().data(); }

void SettingsWindowsManagerWindowController::setEnvironment(SettingsWindowsManagerStore* store,
                                                            SettingsUndockedCardWindows* parked, AppSettings* settings) {
  environment() = {store, parked, settings};
}

SettingsWindowsManagerWindowController::SettingsWindowsManagerWindowController(SettingsWindowsManagerStore& store,
                                                                               SettingsUndockedCardWindows& parked,
                                                                               AppSettings& settings)
    : m_store(store), m_pinSession(new QuilloraToolkitWindowPinSession(this)) {
  auto* window = new QuilloraFrameReportingWindow(this, [this] { windowWillClose(); }, [] {});
  window->setObjectName(QStringLiteral("SettingsWindowsManagerWindow"));
  window->setWindowTitle(QStringLiteral("Settings Windows"));
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(360, 260);
  window->setGeometry(SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(460, 400)).toRect());
  m_window = window;
  ThemedRoot::install(window, settings);

  m_view = new SettingsWindowsManagerWindowView(store, parked, settings);
  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Settings Windows");
  QPointer<SettingsWindowsManagerWindowController> self(this);
  options.onPinToggle = [self] {
    if (self) self->togglePinned();
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_view, m_view->titleBarControls(), nullptr, settings, window);
  m_chrome->setMinimumSize(360, 260);
  connect(m_pinSession, &QuilloraToolkitWindowPinSession::isWindowPinnedChanged, m_chrome->titleBar(),
          &QuilloraImmersiveTitleBar::setPinned);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);

  m_pinSession->window = window;
  m_pinSession->setPinned(false);
  QPointer<QWidget> own(window);
  m_store.setExcludedWindow([own]() -> QWindow* { return own ? own->windowHandle() : nullptr; });
}

SettingsWindowsManagerWindowController::~SettingsWindowsManagerWindowController() { delete m_window.data(); }

void SettingsWindowsManagerWindowController::present() {
  presentSettingsCardWindow(m_window);
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void SettingsWindowsManagerWindowController::close() {
  if (m_window) m_window->close();
}

// The manager's own pin tells nobody: it is never listed.
void SettingsWindowsManagerWindowController::togglePinned() { m_pinSession->setPinned(!m_pinSession->isWindowPinned()); }

bool SettingsWindowsManagerWindowController::isWindowPinned() const { return m_pinSession->isWindowPinned(); }

void SettingsWindowsManagerWindowController::windowWillClose() {
  if (m_closing) return;
  m_closing = true;
  if (managerSlot() == this) managerSlot() = nullptr;
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  deleteLater();
}
