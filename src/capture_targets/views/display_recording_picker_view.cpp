#include "capture_targets/views/display_recording_picker_view.h"

#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/display_recording_picker_model.h"
#include "capture_targets/views/display_recording_picker_card_view.h"
#include "capture_targets/views/picker_view_parts.h"
#include "capture_targets/views/window_picker_look.h"
#include "platform/desktop/screen_capture_permission.h"
#include "recording/manager/screen_recording_permission_alert.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

DisplayRecordingPickerView::DisplayRecordingPickerView(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent,
                                                       bool autoConfirmOnCardTap, std::function<void()> onConfirm,
                                                       std::function<void()> onCancel, QWidget* parent)
    : DisplayRecordingPickerView(model, intent, autoConfirmOnCardTap, std::move(onConfirm), std::move(onCancel), nullptr,
                                 parent) {}

DisplayRecordingPickerView::DisplayRecordingPickerView(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent,
                                                       bool autoConfirmOnCardTap, std::function<void()> onConfirm,
                                                       std::function<void()> onCancel, DisplayPickerThumbnailLoader* loader,
                                                       QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_intent(intent),
      m_autoConfirmOnCardTap(autoConfirmOnCardTap),
      m_onConfirm(std::move(onConfirm)),
      m_onCancel(std::move(onCancel)) {
  setObjectName(QStringLiteral("DisplayRecordingPickerView"));
  setAttribute(Qt::WA_TranslucentBackground);
  m_loader = loader ? loader : new DisplayPickerThumbnailLoader(this);
  if (loader && !loader->parent()) loader->setParent(this);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(16, 16, 16, 16);
  main->setSpacing(0);
  main->addWidget(buildHeader(intent));
  main->addSpacing(12);

  m_exclusionsNote = buildNote(tr("Preview reflects your recording exclusions."), false, nullptr);
  main->addWidget(m_exclusionsNote);
  auto* openSettings = PickerViewParts::button(tr("Open Desktop Settings"), WindowPickerLook::actionTint(this), this);
  openSettings->setObjectName(QStringLiteral("displayPickerOpenSystemSettings"));
  connect(openSettings, &GlassyButton::clicked, this, [] { showScreenRecordingPermissionAlert(); });
  QWidget* permissionActions = PickerViewParts::actionRow(this, openSettings);
  // Only a desktop that guards screen capture (a Wayland portal) has a setting to change; on X11
  // every client may read the screen, so there is nothing to open.
  openSettings->setVisible(QGuiApplication::platformName() == QLatin1String("wayland"));
  m_permissionNote = buildNote(tr("Display previews require Screen Recording permission."), true, permissionActions);
  main->addWidget(m_permissionNote);

  auto* selectionRow = new QHBoxLayout;
  selectionRow->setSpacing(10);
  m_summary = PickerViewParts::label(QString(), 13, QFont::Normal, this, true);
  m_summary->setObjectName(QStringLiteral("displayPickerSummary"));
  selectionRow->addWidget(m_summary);
  selectionRow->addStretch(1);
  m_clear = PickerViewParts::button(tr("Clear Selection"), WindowPickerLook::neutralTint(), this);
  m_clear->setObjectName(QStringLiteral("displayPickerClearSelection"));
  connect(m_clear, &GlassyButton::clicked, this, [this] {
    if (m_model) m_model->clearSelection();
  });
  selectionRow->addWidget(m_clear);
  main->addLayout(selectionRow);
  main->addSpacing(10);

  m_area = PickerViewParts::cardArea(this, tr("Loading displays…"), 13, 14, [this] { relayoutGrid(); });
  main->addWidget(m_area.stack, 1);

  m_selectedSection = new QWidget(this);
  auto* section = new QVBoxLayout(m_selectedSection);
  section->setContentsMargins(0, 4, 0, 0);
  section->setSpacing(10);
  auto* divider = new QFrame(m_selectedSection);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  section->addSpacing(8);
  section->addWidget(divider);
  section->addSpacing(8);
  m_nameField = new QLineEdit(m_selectedSection);
  m_nameField->setObjectName(QStringLiteral("displayPickerNameField"));
  m_nameField->setPlaceholderText(tr("Display name"));
  QFont nameFont = m_nameField->font();
  nameFont.setPixelSize(13);
  nameFont.setWeight(QFont::DemiBold);
  m_nameField->setFont(nameFont);
  connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_model && m_model->selectedDisplayID()) m_model->setEditableDisplayName(text, *m_model->selectedDisplayID());
  });
  // Return in the field commits the name and goes no further (it does not confirm the picker).
  m_nameField->installEventFilter(this);
  section->addWidget(m_nameField);
  section->addWidget(PickerViewParts::label(tr("Output filename"), 11, QFont::Normal, m_selectedSection, true));
  m_fileName = PickerViewParts::label(QString(), 11, QFont::Normal, m_selectedSection, true);
  m_fileName->setObjectName(QStringLiteral("displayPickerFileName"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  m_fileName->setFont(mono);
  m_fileName->setWordWrap(true);
  m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  section->addWidget(m_fileName);
  main->addWidget(m_selectedSection);

  m_instruction = PickerViewParts::label(QString(), 11, QFont::Normal, this, true);
  m_instruction->setObjectName(QStringLiteral("displayPickerInstruction"));
  m_instruction->setContentsMargins(0, 12, 0, 0);
  main->addWidget(m_instruction);

  setMinimumSize(520 - 40, 440 - 20);
  connect(&model, &DisplayRecordingPickerModel::changed, this, &DisplayRecordingPickerView::refresh);
  connect(&model, &DisplayRecordingPickerModel::thumbnailRefreshTokenChanged, this, [this] {
    if (m_model) m_loader->refresh(displayIDs());
  });
  refresh();
}

QWidget* DisplayRecordingPickerView::buildHeader(DisplayRecordingPickerIntent intent) {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* title = PickerViewParts::label(tr("Focus Display"), 20, QFont::Bold, header, false);
  title->setObjectName(QStringLiteral("displayPickerTitle"));
  titles->addWidget(title);
  m_count = PickerViewParts::label(QString(), 13, QFont::Normal, header, true);
  m_count->setObjectName(QStringLiteral("displayPickerCount"));
  titles->addWidget(m_count);
  row->addLayout(titles);
  row->addSpacing(12);
  row->addStretch(1);
  const bool record = intent == DisplayRecordingPickerIntent::recordStart;
  const PickerViewParts::HeaderButtons buttons =
      PickerViewParts::headerButtons(header, QStringLiteral("displayPicker"),
                                     record ? QStringLiteral("Select") : QStringLiteral("Capture"),
                                     WindowPickerLook::actionTint(this));
  connect(buttons.refresh, &GlassyButton::clicked, this, [this] {
    if (!m_model) return;
    const QList<quint32> present = displayIDs();
    m_model->loadDisplays();
    m_loader->refresh(present, /*askDesktopAgain*/ true);
  });
  connect(buttons.cancel, &GlassyButton::clicked, this, [this] {
    if (m_onCancel) m_onCancel();
  });
  m_confirm = buttons.confirm;
  connect(m_confirm, &GlassyButton::clicked, this, [this] {
    if (m_onConfirm) m_onConfirm();
  });
  row->addWidget(buttons.refresh, 0, Qt::AlignTop);
  row->addWidget(buttons.cancel, 0, Qt::AlignTop);
  row->addWidget(m_confirm, 0, Qt::AlignTop);
  return header;
}

QWidget* DisplayRecordingPickerView::buildNote(const QString& text, bool warning, QWidget* actions) {
  return PickerViewParts::note(this, text, 13, warning, actions);
}

bool DisplayRecordingPickerView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_nameField && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (m_model && m_model->selectedDisplayID()) m_model->commitEditableDisplayName(*m_model->selectedDisplayID());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool DisplayRecordingPickerView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    m_confirm->setColor(WindowPickerLook::actionTint(this));
    refresh();
  }
  return QWidget::event(event);
}

void DisplayRecordingPickerView::paintEvent(QPaintEvent*) { PickerViewParts::paintPanel(this); }

QList<quint32> DisplayRecordingPickerView::displayIDs() const {
  QList<quint32> ids;
  if (m_model)
    for (const ConnectedDisplayItem& item : m_model->displays()) ids << item.displayID;
  return ids;
}

void DisplayRecordingPickerView::refresh() {
  if (!m_model) return;
  const DisplayRecordingPickerModel& model = *m_model;
  const qsizetype n = model.displays().size();
  m_count->setText(QString::number(n) + (n == 1 ? QStringLiteral(" display") : QStringLiteral(" displays")) +
                   QStringLiteral(" connected"));
  const bool selected = model.selectedDisplayID().has_value();
  m_confirm->setEnabled(selected);
  m_clear->setEnabled(selected);
  m_summary->setText(model.selectionSummary());
  m_exclusionsNote->setVisible(model.hasActiveRecordingExclusions());
  m_permissionNote->setVisible(!ScreenCapturePermission::current().preflight());

  if (model.isLoadingDisplays() && model.displays().isEmpty()) {
    m_area.showLoading();
  } else if (model.displays().isEmpty()) {
    const std::optional<QString> error = model.loadError();
    m_area.showMessage(error && !error->isEmpty() ? QStringLiteral("Could not load displays: ") + *error
                                                  : QStringLiteral("No displays found. Connect a display, then click Refresh."));
  } else {
    m_area.showGrid();
  }
  if (displayIDs() != m_gridIDs) rebuildGrid();
  const QColor accent = WindowPickerLook::selectionAccent(this);
  for (DisplayRecordingPickerCardView* card : m_cards)
    if (const ConnectedDisplayItem* item = model.item(card->displayID()))
      card->setItem(*item, model.selectedDisplayID() == card->displayID(), accent);

  const ConnectedDisplayItem* chosen = selected ? model.item(*model.selectedDisplayID()) : nullptr;
  m_selectedSection->setVisible(chosen != nullptr);
  if (chosen) {
    if (m_nameField->text() != chosen->editableDisplayName) m_nameField->setText(chosen->editableDisplayName);
    m_fileName->setText(chosen->predictedOutputFileName);
  }
  const bool record = m_intent == DisplayRecordingPickerIntent::recordStart;
  QString instruction;
  if (m_autoConfirmOnCardTap) instruction = record ? tr("Click a display to start recording.") : tr("Click a display to capture.");
  else if (selected) instruction = record ? tr("Click Select to start recording.") : tr("Click Capture to take screenshot.");
  m_instruction->setText(instruction);
  m_instruction->setVisible(!instruction.isEmpty());
}

void DisplayRecordingPickerView::rebuildGrid() {
  qDeleteAll(m_cards);
  m_cards.clear();
  m_gridIDs = displayIDs();
  if (!m_model) return;
  for (const ConnectedDisplayItem& item : m_model->displays()) {
    const quint32 id = item.displayID;
    auto* card = new DisplayRecordingPickerCardView(item, m_model->isBuiltInDisplay(id), *m_loader,
                                                    [this, id] { tapCard(id); }, m_area.grid);
    m_cards << card;
  }
  relayoutGrid();
  for (DisplayRecordingPickerCardView* card : m_cards) card->show();
}

void DisplayRecordingPickerView::relayoutGrid() {
  const auto columns =
      PickerViewParts::CardColumns::fit(m_area.scroll->viewport()->width(), kGridMin, kGridMax, kGridSpacing);
  const int height = columns.place(m_cards, 4, DisplayRecordingPickerCardView::kHeight);
  m_area.grid->setMinimumHeight(8 + height);
}

void DisplayRecordingPickerView::tapCard(quint32 displayID) {
  if (!m_model) return;
  m_model->select(displayID);
  if (m_autoConfirmOnCardTap && m_onConfirm) {
    std::function<void()> confirm = m_onConfirm;
    confirm();
  }
}

DisplayRecordingPickerCardView* DisplayRecordingPickerView::card(quint32 displayID) const {
  for (DisplayRecordingPickerCardView* c : m_cards)
    if (c->displayID() == displayID) return c;
  return nullptr;
}

QString DisplayRecordingPickerView::displayAreaState() const { return m_area.state(); }

QString DisplayRecordingPickerView::countLine() const { return m_count->text(); }
QString DisplayRecordingPickerView::instruction() const { return m_instruction->isHidden() ? QString() : m_instruction->text(); }
bool DisplayRecordingPickerView::isExclusionsNoteShown() const { return !m_exclusionsNote->isHidden(); }
bool DisplayRecordingPickerView::isSelectedSectionShown() const { return !m_selectedSection->isHidden(); }
bool DisplayRecordingPickerView::isConfirmEnabled() const { return m_confirm->isEnabled(); }
QString DisplayRecordingPickerView::predictedFileNameText() const { return m_fileName->text(); }
