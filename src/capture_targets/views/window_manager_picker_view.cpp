#include "capture_targets/views/window_manager_picker_view.h"

#include "capture_targets/game_client_recognition.h"
#include "capture_targets/recognized_game_apps_settings.h"
#include "capture_targets/views/window_manager_selection_rail_toggle_icon.h"
#include "capture_targets/views/picker_view_parts.h"
#include "capture_targets/views/window_manager_selection_side_panel.h"
#include "capture_targets/views/window_picker_card.h"
#include "capture_targets/views/window_picker_look.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/desktop/screen_capture_permission.h"
#include "platform/foundation/log.h"
#include "recording/manager/screen_recording_permission_alert.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPickerGridMin = 180;
constexpr int kPickerGridMax = 220;
constexpr int kPickerGridSpacing = 12;

}  // namespace

WindowManagerPickerView::WindowManagerPickerView(WindowManagerOverlayModel& model, std::function<void()> onConfirm,
                                                 std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_model(&model), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel)) {
  setObjectName(QStringLiteral("WindowManagerPickerView"));
  setAttribute(Qt::WA_TranslucentBackground);
  const WindowManagerOverlaySession& session = model.session();
  setMinimumSize(session.isMultiSelectLayout() ? 740 : 480, 420);

  auto* content = new QHBoxLayout(this);
  content->setContentsMargins(16, 16, 16, 16);
  content->setSpacing(12);
  auto* main = new QVBoxLayout;
  main->setSpacing(0);
  content->addLayout(main, 1);

  main->addWidget(buildHeader());
  main->addSpacing(12);
  if (session.isGameWindowMode()) {
    auto* actions = new QWidget(this);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* open = PickerViewParts::button(tr("Open Settings"), WindowPickerLook::actionTint(this), actions);
    connect(open, &GlassyButton::clicked, this, [] {
      if (auto* settings = RecognizedGameAppsSettings::installed()) settings->openRecognizedGameAppsSettings();
      else qlog(QStringLiteral("⚠️ Window picker: the settings window is not available"));
    });
    m_remember = PickerViewParts::button(tr("Remember game window"), WindowPickerLook::neutralTint(), actions);
    m_remember->setToolTip(tr("Same as Pick game window in Settings."));
    connect(m_remember, &GlassyButton::clicked, this, [this] {
      if (!m_model || m_model->selectedWindowIDs().size() != 1) return;
      const auto identity = GameClientWindowIdentity::resolve(m_model->selectedWindowIDs().first());
      if (!identity) return;
      addUserRecognizedGameClient(AppSettings::shared(), identity->bundleID, identity->ownerName, identity->label);
      m_model->refreshCatalog(false, false, std::nullopt);
    });
    row->addWidget(open);
    row->addWidget(m_remember);
    row->addStretch(1);
    m_gameSetupNote = buildNote(
        tr("This game window isn't set up for recording yet. In Settings → Recording → Recognized Game Apps (under "
           "Application Audio Capture): add your launcher if you haven't, start the game, then click Pick game window "
           "and select this window. Come back here and click Select."),
        actions);
    main->addWidget(m_gameSetupNote);
    main->addSpacing(10);
  } else if (session.kind == WindowManagerOverlaySession::Kind::registerGameClientPick) {
    main->addWidget(PickerViewParts::label(tr("Select the game’s main render window, then click Select."), 12, QFont::Normal, this, true));
    main->addSpacing(10);
  }

  auto* help = PickerViewParts::button(tr("Show Permission Help"), WindowPickerLook::actionTint(this), this);
  connect(help, &GlassyButton::clicked, this, [] { showScreenRecordingPermissionAlert(); });
  QWidget* permissionActions = PickerViewParts::actionRow(this, help);
  m_permissionNote = buildNote(tr("Window previews require Screen Recording permission."), permissionActions);
  main->addWidget(m_permissionNote);

  main->addWidget(buildInstructionRow());
  main->addSpacing(10);
  if (session.isGameWindowMode()) {
    main->addWidget(PickerViewParts::label(tr("Can't see your game? Turn on Show all windows to find it. If Select still won't "
                                   "start recording, set up the game under Recognized Game Apps in Settings first."),
                                11, QFont::Normal, this, true));
    main->itemAt(main->count() - 1)->widget()->setProperty("wraps", true);
    static_cast<QLabel*>(main->itemAt(main->count() - 1)->widget())->setWordWrap(true);
    main->addSpacing(8);
    m_showAll = new QCheckBox(tr("Show all windows"), this);
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
      if (!m_model || m_model->recordingPickShowAllWindows() == on) return;
      m_model->setRecordingPickShowAllWindows(on);
      m_model->refreshCatalog(false, false, std::nullopt);
    });
    main->addWidget(m_showAll);
    main->addSpacing(10);
  }
  main->addWidget(buildSearchRow());
  main->addSpacing(10);

  m_gridArea = PickerViewParts::cardArea(this, tr("Loading windows…"), 12, 13, [this] { relayoutGrid(); });
  main->addWidget(m_gridArea.stack, 1);

  if (session.isMultiSelectLayout()) {
    m_sidePanel = new WindowManagerSelectionSidePanel(model, this);
    content->addWidget(m_sidePanel);
  }
  connect(&model, &WindowManagerOverlayModel::changed, this, &WindowManagerPickerView::refresh);
  refresh();
}

QWidget* WindowManagerPickerView::buildHeader() {
  const WindowManagerOverlaySession& session = m_model->session();
  auto* header = new QWidget(this);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // Beside the side column the row is narrow: the buttons then go under the title rather than
  // cutting it.
  auto* ends = new PickerViewParts::HeaderRow(header);
  column->addWidget(ends);
  QHBoxLayout* row = ends->lead();
  auto* title = PickerViewParts::label(session.title(), 20, QFont::Bold, ends, false);
  title->setObjectName(QStringLiteral("pickerTitle"));
  row->addWidget(title);
  if (session.isGameWindowMode()) {
    // Under the title and the buttons, across the whole panel: a line squeezed in beside the
    // buttons wrapped early and lost its second line to the height the row was given.
    auto* line = PickerViewParts::label(tr("Select one window, then click Select."), 12, QFont::Normal, header, true);
    line->setObjectName(QStringLiteral("pickerSubtitle"));
    line->setWordWrap(true);
    column->addWidget(line);
  } else if (session.isMultiSelectLayout()) {
    m_toggle = new WindowManagerSelectionRailToggleButton(ends);
    m_toggle->setObjectName(QStringLiteral("sidePanelToggle"));
    connect(m_toggle, &WindowManagerSelectionRailToggleButton::clicked, this, [this] {
      if (m_model) m_model->setSelectionSidePanelCollapsed(!m_model->isSelectionSidePanelCollapsed());
    });
    row->addWidget(m_toggle);
  }
  row->addStretch(1);
  const PickerViewParts::HeaderButtons buttons = PickerViewParts::headerButtons(
      ends, QStringLiteral("picker"), session.confirmTitle(), WindowPickerLook::actionTint(this));
  connect(buttons.refresh, &GlassyButton::clicked, this, [this] {
    if (m_model) m_model->refreshCatalog(false, true, std::nullopt);
  });
  connect(buttons.cancel, &GlassyButton::clicked, this, [this] {
    if (m_onCancel) m_onCancel();
  });
  m_confirm = buttons.confirm;
  connect(m_confirm, &GlassyButton::clicked, this, [this] {
    if (m_onConfirm && m_model && !m_model->selectedWindowIDs().isEmpty()) m_onConfirm();
  });
  ends->trail()->addWidget(buttons.refresh);
  ends->trail()->addWidget(buttons.cancel);
  ends->trail()->addWidget(m_confirm);
  return header;
}

QWidget* WindowManagerPickerView::buildInstructionRow() {
  const WindowManagerOverlaySession& session = m_model->session();
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  m_clear = PickerViewParts::button(tr("Clear Selection"), WindowPickerLook::neutralTint(), box);
  m_clear->setObjectName(QStringLiteral("pickerClearSelection"));
  connect(m_clear, &GlassyButton::clicked, this, [this] {
    if (!m_model) return;
    m_model->setSelectedWindowIDs({});
    m_model->clampMicSelectionIndex();
  });
  if (session.isGameWindowMode()) {
    auto* guide = PickerViewParts::button(tr("Have custom launcher games?"), WindowPickerLook::neutralTint(), box);
    connect(guide, &GlassyButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::appCoreGamesGuide); });
    row->addWidget(guide);
    row->addWidget(m_clear);
    row->addStretch(1);
    return box;
  }
  QString text;
  if (session.isMultiSelectLayout()) text = tr("Click windows in the grid to add or remove them.");
  else if (session.isScreenshot()) text = tr("Select one window, then click Capture.");
  else text = tr("Select one window, then click Select.");
  auto* instruction = PickerViewParts::label(text, 12, QFont::Normal, box, true);
  instruction->setObjectName(QStringLiteral("pickerInstruction"));
  row->addWidget(instruction);
  row->addStretch(1);
  row->addWidget(m_clear);
  return box;
}

QWidget* WindowManagerPickerView::buildSearchRow() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("WindowManagerWindowSearch"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* glass = PickerViewParts::label(QStringLiteral("⌕"), 16, QFont::Normal, box, true);
  row->addWidget(glass);
  m_search = new QLineEdit(box);
  m_search->setObjectName(QStringLiteral("pickerSearch"));
  m_search->setPlaceholderText(tr("Search windows"));
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (m_model) m_model->setWindowSearchText(text);
  });
  row->addWidget(m_search, 1);
  m_clearSearch = new QToolButton(box);
  m_clearSearch->setObjectName(QStringLiteral("pickerClearSearch"));
  m_clearSearch->setText(QStringLiteral("✕"));
  m_clearSearch->setAutoRaise(true);
  m_clearSearch->setToolTip(tr("Clear search"));
  m_clearSearch->setAccessibleName(tr("Clear search"));
  connect(m_clearSearch, &QToolButton::clicked, this, [this] {
    if (m_model) m_model->setWindowSearchText(QString());
  });
  row->addWidget(m_clearSearch);
  return box;
}

QWidget* WindowManagerPickerView::buildNote(const QString& text, QWidget* actions) {
  return PickerViewParts::note(this, text, 12, true, actions);
}

void WindowManagerPickerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Typing goes to the search field at once.
  if (m_search) m_search->setFocus(Qt::OtherFocusReason);
}

bool WindowManagerPickerView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) refresh();
  return QWidget::event(event);
}

void WindowManagerPickerView::paintEvent(QPaintEvent*) { PickerViewParts::paintPanel(this); }

void WindowManagerPickerView::refresh() {
  if (!m_model) return;
  WindowManagerOverlayModel& model = *m_model;
  const WindowManagerOverlaySession& session = model.session();
  const bool any = !model.selectedWindowIDs().isEmpty();
  m_confirm->setEnabled(any);
  m_clear->setEnabled(any);
  if (m_remember) m_remember->setVisible(model.selectedWindowIDs().size() == 1);
  if (m_gameSetupNote) m_gameSetupNote->setVisible(model.gameWindowSelectionStatus() == 2);
  m_permissionNote->setVisible(!ScreenCapturePermission::current().preflight());
  if (m_showAll && m_showAll->isChecked() != model.recordingPickShowAllWindows())
    m_showAll->setChecked(model.recordingPickShowAllWindows());
  if (m_search->text() != model.windowSearchText()) m_search->setText(model.windowSearchText());
  m_clearSearch->setVisible(!model.windowSearchText().isEmpty());
  if (m_toggle) m_toggle->setCollapsed(model.isSelectionSidePanelCollapsed());
  if (m_sidePanel) {
    m_sidePanel->setVisible(!model.isSelectionSidePanelCollapsed());
    if (auto* content = qobject_cast<QHBoxLayout*>(layout())) content->setSpacing(model.isSelectionSidePanelCollapsed() ? 0 : 12);
  }

  const QList<CapturableWindowItem> own = model.filteredOwnAppWindows();
  const QList<CapturableWindowItem> others = model.filteredWindows();
  if (model.isLoadingCatalog() && model.windows().isEmpty() && model.ownAppWindows().isEmpty()) {
    m_gridArea.showLoading();
  } else if (!model.windows().isEmpty() || !model.ownAppWindows().isEmpty()) {
    if (!own.isEmpty() || !others.isEmpty()) {
      m_gridArea.showGrid();
    } else {
      m_gridArea.showMessage(tr("No windows match your search."));
    }
  } else {
    m_gridArea.showMessage(
        session.isGameWindowMode()
            ? tr("No game windows found. Add your launcher, start the game from it, then click Refresh.")
            : tr("No capturable windows found. Open an app window, or adjust exclusion settings in App Behavior."));
  }
  // Cards are rebuilt only when what they show of the list changes; otherwise they repaint.
  QStringList signature;
  for (const auto* list : {&own, &others}) {
    for (const auto& item : *list)
      signature << QString::number(item.id) + QLatin1Char('\x1f') + item.appDisplayName + QLatin1Char('\x1f') +
                       item.windowDisplayTitle + QLatin1Char('\x1f') + item.bundleID.value_or(QString());
    signature << QStringLiteral("|");
  }
  if (signature != m_gridSignature) {
    m_gridSignature = signature;
    rebuildGrid();
  } else {
    for (WindowPickerCard* card : m_cards) {
      card->refreshAccessibility();
      card->update();
    }
  }
}

void WindowManagerPickerView::rebuildGrid() {
  qDeleteAll(m_cards);
  qDeleteAll(m_sectionHeads);
  m_cards.clear();
  m_sectionHeads.clear();
  m_sections.clear();
  WindowManagerOverlayModel& model = *m_model;
  const QList<CapturableWindowItem> own = model.filteredOwnAppWindows();
  const QList<CapturableWindowItem> others = model.filteredWindows();
  m_gridOwnIDs.clear();
  m_gridOtherIDs.clear();
  const auto confirm = [this] {
    if (m_onConfirm) m_onConfirm();
  };
  if (!own.isEmpty()) {
    auto* head = new QWidget(m_gridArea.grid);
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(PickerViewParts::label(QStringLiteral("Quillora"), 15, QFont::DemiBold, head, false));
    column->addWidget(PickerViewParts::label(tr("Quillora runs from the system tray; its windows appear here when open."), 11,
                                  QFont::Normal, head, true));
    m_sectionHeads << head;
    QList<WindowPickerCard*> section;
    for (const auto& item : own) {
      section << new WindowPickerCard(model, item, confirm, m_gridArea.grid);
      m_gridOwnIDs << item.id;
    }
    m_sections << section;
    m_cards << section;
  }
  if (!others.isEmpty()) {
    QWidget* head = nullptr;
    if (!own.isEmpty()) {
      head = PickerViewParts::label(tr("Other apps"), 15, QFont::DemiBold, m_gridArea.grid, false);
      head->setObjectName(QStringLiteral("pickerOtherAppsHeading"));
    }
    m_sectionHeads << head;
    QList<WindowPickerCard*> section;
    for (const auto& item : others) {
      section << new WindowPickerCard(model, item, confirm, m_gridArea.grid);
      m_gridOtherIDs << item.id;
    }
    m_sections << section;
    m_cards << section;
  }
  m_sectionHeads.removeAll(nullptr);
  relayoutGrid();
  for (QWidget* head : m_sectionHeads) head->show();
  for (WindowPickerCard* card : m_cards) card->show();
}

void WindowManagerPickerView::relayoutGrid() {
  const auto columns = PickerViewParts::CardColumns::fit(m_gridArea.scroll->viewport()->width(), kPickerGridMin,
                                                         kPickerGridMax, kPickerGridSpacing);
  int y = 4;
  int headIndex = 0;
  for (int s = 0; s < m_sections.size(); ++s) {
    const bool headed = (s == 0 && !m_gridOwnIDs.isEmpty()) || (s == 1 && !m_gridOwnIDs.isEmpty());
    if (headed && headIndex < m_sectionHeads.size()) {
      QWidget* head = m_sectionHeads.at(headIndex++);
      const int h = head->sizeHint().height();
      head->setGeometry(0, y, columns.width, h);
      y += h + 8;
    }
    y += columns.place(m_sections.at(s), y, WindowPickerCard::kHeight) + 16;
  }
  m_gridArea.grid->setMinimumHeight(y);
}

QString WindowManagerPickerView::gridState() const { return m_gridArea.state(); }

WindowPickerCard* WindowManagerPickerView::card(quint32 windowID) const {
  for (WindowPickerCard* c : m_cards)
    if (c->windowID() == windowID) return c;
  return nullptr;
}

bool WindowManagerPickerView::isPermissionNoteShown() const { return m_permissionNote && !m_permissionNote->isHidden(); }

bool WindowManagerPickerView::isGameSetupNoteShown() const { return m_gameSetupNote && !m_gameSetupNote->isHidden(); }
