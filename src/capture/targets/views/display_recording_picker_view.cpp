#include "capture/targets/views/display_recording_picker_view.h"

#include "capture/targets/display_picker_thumbnail_loader.h"
#include "capture/targets/display_recording_picker_model.h"
#include "capture/targets/views/display_recording_picker_card_view.h"
#include "capture/targets/views/window_picker_look.h"
#include "platform/desktop/screen_capture_permission.h"
#include "recording/manager/screen_recording_permission_alert.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* displayPickerLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent, bool secondary) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setProperty("pickerSecondary", secondary);
  return label;
}

GlassyButton* displayPickerButton(const QString& text, QColor tint, QWidget* parent, bool prominent = false) {
  auto* button = new GlassyButton(text, parent);
  button->setColor(tint);
  button->setProminent(prominent);
  button->setCompact(false);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A rounded box at 12 % of its tint with a symbol at its leading edge: the warning triangle in
// orange (or the secondary colour), or the crossed eye in the secondary colour.
class DisplayPickerNoteBox final : public QWidget {
 public:
  DisplayPickerNoteBox(bool warning, QWidget* parent) : QWidget(parent), m_warning(warning) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    const QColor tint = m_warning ? WindowPickerLook::warningTint(this) : WindowPickerLook::secondaryText(this);
    p.fillPath(path, WindowPickerLook::withAlpha(tint, 0.12));
    const QRectF symbol(12, 12, 16, 16);
    if (m_warning) {
      WindowPickerLook::paintWarningSymbol(p, symbol, tint);
    } else if (!(ThemeSymbol::exists(QStringLiteral("eye.slash")) &&
                 ThemeSymbol::paint(p, symbol, QStringLiteral("eye.slash"), 14, tint))) {
      p.setPen(QPen(tint, 1.6));
      p.drawEllipse(symbol.adjusted(1, 4, -1, -4));
      p.drawEllipse(QRectF(symbol.center() - QPointF(2.5, 2.5), QSizeF(5, 5)));
      p.drawLine(symbol.bottomLeft() + QPointF(2, -1), symbol.topRight() + QPointF(-2, 1));
    }
  }

 private:
  bool m_warning;
};

// The scrolling grid's content; lays the cards out again when its width changes.
class DisplayPickerGridContent final : public QWidget {
 public:
  std::function<void()> onResize;
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onResize && event->oldSize().width() != event->size().width()) onResize();
  }
};

}  // namespace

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
  auto* permissionActions = new QWidget(this);
  auto* permissionRow = new QHBoxLayout(permissionActions);
  permissionRow->setContentsMargins(0, 0, 0, 0);
  auto* openSettings = displayPickerButton(tr("Open Desktop Settings"), WindowPickerLook::actionTint(this), permissionActions);
  openSettings->setObjectName(QStringLiteral("displayPickerOpenSystemSettings"));
  connect(openSettings, &GlassyButton::clicked, this, [] { showScreenRecordingPermissionAlert(); });
  // Only a desktop that guards screen capture (a Wayland portal) has a setting to change; on X11
  // every client may read the screen, so there is nothing to open.
  openSettings->setVisible(QGuiApplication::platformName() == QLatin1String("wayland"));
  permissionRow->addWidget(openSettings);
  permissionRow->addStretch(1);
  m_permissionNote = buildNote(tr("Display previews require Screen Recording permission."), true, permissionActions);
  main->addWidget(m_permissionNote);

  auto* selectionRow = new QHBoxLayout;
  selectionRow->setSpacing(10);
  m_summary = displayPickerLabel(QString(), 13, QFont::Normal, this, true);
  m_summary->setObjectName(QStringLiteral("displayPickerSummary"));
  selectionRow->addWidget(m_summary);
  selectionRow->addStretch(1);
  m_clear = displayPickerButton(tr("Clear Selection"), WindowPickerLook::neutralTint(), this);
  m_clear->setObjectName(QStringLiteral("displayPickerClearSelection"));
  connect(m_clear, &GlassyButton::clicked, this, [this] {
    if (m_model) m_model->clearSelection();
  });
  selectionRow->addWidget(m_clear);
  main->addLayout(selectionRow);
  main->addSpacing(10);

  m_area = new QStackedWidget(this);
  auto* loading = new QWidget(m_area);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  auto* spinner = new QProgressBar(loading);
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(160);
  loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
  loadingColumn->addSpacing(12);
  loadingColumn->addWidget(displayPickerLabel(tr("Loading displays…"), 13, QFont::Normal, loading, true), 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  m_message = displayPickerLabel(QString(), 14, QFont::Normal, m_area, true);
  m_message->setAlignment(Qt::AlignCenter);
  m_message->setWordWrap(true);
  m_message->setContentsMargins(20, 20, 20, 20);
  m_scroll = new QScrollArea(m_area);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  auto* grid = new DisplayPickerGridContent(m_scroll);
  grid->setAutoFillBackground(false);
  grid->onResize = [this] { relayoutGrid(); };
  m_gridContent = grid;
  m_scroll->setWidget(m_gridContent);
  m_area->addWidget(loading);
  m_area->addWidget(m_message);
  m_area->addWidget(m_scroll);
  main->addWidget(m_area, 1);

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
  section->addWidget(displayPickerLabel(tr("Output filename"), 11, QFont::Normal, m_selectedSection, true));
  m_fileName = displayPickerLabel(QString(), 11, QFont::Normal, m_selectedSection, true);
  m_fileName->setObjectName(QStringLiteral("displayPickerFileName"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(11);
  m_fileName->setFont(mono);
  m_fileName->setWordWrap(true);
  m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  section->addWidget(m_fileName);
  main->addWidget(m_selectedSection);

  m_instruction = displayPickerLabel(QString(), 11, QFont::Normal, this, true);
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
  auto* title = displayPickerLabel(tr("Focus Display"), 20, QFont::Bold, header, false);
  title->setObjectName(QStringLiteral("displayPickerTitle"));
  titles->addWidget(title);
  m_count = displayPickerLabel(QString(), 13, QFont::Normal, header, true);
  m_count->setObjectName(QStringLiteral("displayPickerCount"));
  titles->addWidget(m_count);
  row->addLayout(titles);
  row->addSpacing(12);
  row->addStretch(1);
  auto* refresh = displayPickerButton(tr("Refresh"), WindowPickerLook::neutralTint(), header);
  refresh->setObjectName(QStringLiteral("displayPickerRefresh"));
  connect(refresh, &GlassyButton::clicked, this, [this] {
    if (!m_model) return;
    const QList<quint32> present = displayIDs();
    m_model->loadDisplays();
    m_loader->refresh(present);
  });
  auto* cancel = displayPickerButton(tr("Cancel"), WindowPickerLook::neutralTint(), header);
  cancel->setObjectName(QStringLiteral("displayPickerCancel"));
  connect(cancel, &GlassyButton::clicked, this, [this] {
    if (m_onCancel) m_onCancel();
  });
  const bool record = intent == DisplayRecordingPickerIntent::recordStart;
  m_confirm = displayPickerButton(record ? QStringLiteral("Select") : QStringLiteral("Capture"),
                                  WindowPickerLook::actionTint(this), header, true);
  m_confirm->setObjectName(QStringLiteral("displayPickerConfirm"));
  connect(m_confirm, &GlassyButton::clicked, this, [this] {
    if (m_onConfirm) m_onConfirm();
  });
  row->addWidget(refresh, 0, Qt::AlignTop);
  row->addWidget(cancel, 0, Qt::AlignTop);
  row->addWidget(m_confirm, 0, Qt::AlignTop);
  return header;
}

QWidget* DisplayRecordingPickerView::buildNote(const QString& text, bool warning, QWidget* actions) {
  auto* note = new DisplayPickerNoteBox(warning, this);
  auto* column = new QVBoxLayout(note);
  column->setContentsMargins(12 + 16 + 10, 12, 12, 12);
  column->setSpacing(6);
  auto* label = displayPickerLabel(text, 13, QFont::Normal, note, false);
  label->setWordWrap(true);
  column->addWidget(label);
  if (actions) {
    actions->setParent(note);
    column->addWidget(actions);
  }
  auto* wrap = new QWidget(this);
  auto* wrapLayout = new QVBoxLayout(wrap);
  wrapLayout->setContentsMargins(0, 0, 0, 10);
  wrapLayout->addWidget(note);
  return wrap;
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

void DisplayRecordingPickerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath background;
  background.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p.fillPath(background, WindowPickerLook::windowBackground(this));
  const QColor primary = WindowPickerLook::primaryText(this);
  const QColor secondary = WindowPickerLook::secondaryText(this);
  for (QLabel* label : findChildren<QLabel*>()) {
    if (!label->property("pickerSecondary").isValid()) continue;
    QPalette palette = label->palette();
    const QColor wanted = label->property("pickerSecondary").toBool() ? secondary : primary;
    if (palette.color(QPalette::WindowText) == wanted) continue;
    palette.setColor(QPalette::WindowText, wanted);
    label->setPalette(palette);
  }
}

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
    m_area->setCurrentIndex(0);
  } else if (model.displays().isEmpty()) {
    const std::optional<QString> error = model.loadError();
    m_message->setText(error && !error->isEmpty() ? QStringLiteral("Could not load displays: ") + *error
                                                  : QStringLiteral("No displays found. Connect a display, then click Refresh."));
    m_area->setCurrentIndex(1);
  } else {
    m_area->setCurrentIndex(2);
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
                                                    [this, id] { tapCard(id); }, m_gridContent);
    m_cards << card;
  }
  relayoutGrid();
  for (DisplayRecordingPickerCardView* card : m_cards) card->show();
}

void DisplayRecordingPickerView::relayoutGrid() {
  const int width = qMax(kGridMin, m_scroll->viewport()->width() - 2);
  const int columns = qMax(1, (width + kGridSpacing) / (kGridMin + kGridSpacing));
  const int cardWidth = qMin(kGridMax, (width - (columns - 1) * kGridSpacing) / columns);
  const int rowWidth = columns * cardWidth + (columns - 1) * kGridSpacing;
  const int left = qMax(0, (width - rowWidth) / 2);
  for (int i = 0; i < m_cards.size(); ++i) {
    const int column = i % columns;
    const int row = i / columns;
    m_cards.at(i)->setGeometry(left + column * (cardWidth + kGridSpacing),
                               4 + row * (DisplayRecordingPickerCardView::kHeight + kGridSpacing), cardWidth,
                               DisplayRecordingPickerCardView::kHeight);
  }
  const int rows = int((m_cards.size() + columns - 1) / columns);
  m_gridContent->setMinimumHeight(8 + rows * DisplayRecordingPickerCardView::kHeight + qMax(0, rows - 1) * kGridSpacing);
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

QString DisplayRecordingPickerView::displayAreaState() const {
  switch (m_area->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 2: return QStringLiteral("grid");
    default: return m_message->text();
  }
}

QString DisplayRecordingPickerView::countLine() const { return m_count->text(); }
QString DisplayRecordingPickerView::instruction() const { return m_instruction->isHidden() ? QString() : m_instruction->text(); }
bool DisplayRecordingPickerView::isExclusionsNoteShown() const { return !m_exclusionsNote->isHidden(); }
bool DisplayRecordingPickerView::isSelectedSectionShown() const { return !m_selectedSection->isHidden(); }
bool DisplayRecordingPickerView::isConfirmEnabled() const { return m_confirm->isEnabled(); }
QString DisplayRecordingPickerView::predictedFileNameText() const { return m_fileName->text(); }
