#include "recording_windows/audio/views/microphone_tag_sheets.h"

#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* microphoneTagHeading(const QString& text, double pointDelta, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() + pointDelta);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QLabel* microphoneTagNote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QListWidget* microphoneTagList(int minimumHeight, int maximumHeight, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setAlternatingRowColors(true);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setFocusPolicy(Qt::NoFocus);
  list->setMinimumHeight(minimumHeight);
  list->setMaximumHeight(maximumHeight);
  return list;
}

// A list row's widget and its line, laid out alike in both sheets.
QHBoxLayout* newMicrophoneTagRow(QWidget*& row, int spacing) {
  row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(6, 2, 6, 2);
  line->setSpacing(spacing);
  return line;
}

QWidget* microphoneTagRowAt(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  return item ? list->itemWidget(item) : nullptr;
}

void addMicrophoneTagRow(QListWidget* list, QWidget* row) {
  auto* item = new QListWidgetItem(list);
  item->setSizeHint(row->sizeHint());
  list->setItemWidget(item, row);
}

QIcon microphoneTagSwatch(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0, 60), 1));
  p.setBrush(color);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  return QIcon(pixmap);
}

}  // namespace

MicrophoneTagColorDot::MicrophoneTagColorDot(const QColor& color, int diameter, bool outlined, QWidget* parent)
    : QWidget(parent), m_color(color), m_outlined(outlined) {
  setFixedSize(diameter, diameter);
}

void MicrophoneTagColorDot::setColor(const QColor& color) {
  m_color = color;
  update();
}

void MicrophoneTagColorDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor outline = palette().color(QPalette::WindowText);
  outline.setAlphaF(0.15f);
  p.setPen(m_outlined ? QPen(outline, 0.5) : Qt::NoPen);
  p.setBrush(m_color);
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

PerAppAudioMicrophoneTagLibrarySheet::PerAppAudioMicrophoneTagLibrarySheet(PerAppAudioMicrophoneTagsBinding& binding,
                                                                           QWidget* parent)
    : QWidget(parent), m_binding(binding), m_color(QColor(0, 122, 255)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(14);
  stack->addWidget(microphoneTagHeading(QStringLiteral("Microphone tags"), 3, this));
  stack->addWidget(microphoneTagNote(
      QStringLiteral("Create tags with colors, then assign them to devices from the device list."), this));

  auto* group = new QGroupBox(this);
  auto* groupStack = new QVBoxLayout(group);
  groupStack->setContentsMargins(4, 4, 4, 4);
  groupStack->setSpacing(10);
  groupStack->addWidget(microphoneTagHeading(QStringLiteral("New tag"), 0, group));
  m_name = new QLineEdit(group);
  m_name->setPlaceholderText(QStringLiteral("Name (e.g. Built-in, Virtual)"));
  groupStack->addWidget(m_name);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(12);
  m_colorButton = new QToolButton(group);
  m_colorButton->setAccessibleName(QStringLiteral("Color"));
  m_colorButton->setMaximumWidth(160);
  m_colorButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_colorButton->setIcon(microphoneTagSwatch(m_color));
  connect(m_colorButton, &QToolButton::clicked, this, &PerAppAudioMicrophoneTagLibrarySheet::pickColor);
  m_add = new QPushButton(QStringLiteral("Add tag"), group);
  m_add->setDefault(true);
  m_add->setEnabled(false);
  connect(m_add, &QPushButton::clicked, this, &PerAppAudioMicrophoneTagLibrarySheet::addTag);
  connect(m_name, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_add->setEnabled(!text.trimmed().isEmpty()); });
  connect(m_name, &QLineEdit::returnPressed, this, &PerAppAudioMicrophoneTagLibrarySheet::addTag);
  controls->addWidget(m_colorButton);
  controls->addWidget(m_add);
  controls->addStretch(1);
  groupStack->addLayout(controls);
  stack->addWidget(group);

  stack->addWidget(microphoneTagHeading(QStringLiteral("Your tags"), 0, this));
  m_list = microphoneTagList(160, 280, this);
  stack->addWidget(m_list);
  m_empty = microphoneTagNote(QStringLiteral("No tags yet."), this);
  m_empty->setContentsMargins(0, 8, 0, 8);
  stack->addWidget(m_empty);
  stack->addStretch(1);
  // Queued: a row's own delete button must not be destroyed while it reports its click.
  connect(&binding, &PerAppAudioMicrophoneTagsBinding::changed, this, &PerAppAudioMicrophoneTagLibrarySheet::rebuild,
          Qt::QueuedConnection);
  rebuild();
}

void PerAppAudioMicrophoneTagLibrarySheet::setNewTagColor(const QColor& color) {
  if (!color.isValid()) return;
  m_color = color;
  m_colorButton->setIcon(microphoneTagSwatch(color));
}

void PerAppAudioMicrophoneTagLibrarySheet::pickColor() {
  auto* dialog = new QColorDialog(m_color, this);
  dialog->setOption(QColorDialog::ShowAlphaChannel);
  dialog->setWindowTitle(QStringLiteral("Color"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QColorDialog::colorSelected, this, &PerAppAudioMicrophoneTagLibrarySheet::setNewTagColor);
  dialog->open();
}

void PerAppAudioMicrophoneTagLibrarySheet::addTag() {
  const QString title = m_name->text();
  if (title.trimmed().isEmpty()) return;
  const QColor color = m_color;
  m_binding.edit([&](PerAppAudioMicrophoneTagsPayload& payload) { payload.addTag(title, color); });
  m_name->clear();
}

QAbstractButton* PerAppAudioMicrophoneTagLibrarySheet::deleteButton(int row) const {
  QWidget* widget = microphoneTagRowAt(m_list, row);
  return widget ? widget->findChild<QAbstractButton*>(QStringLiteral("deleteTag")) : nullptr;
}

void PerAppAudioMicrophoneTagLibrarySheet::rebuild() {
  m_list->clear();
  const PerAppAudioMicrophoneTagsPayload payload = m_binding.payload();
  for (const PerAppAudioMicrophoneTagDefinition& tag : payload.definitions) {
    QWidget* row = nullptr;
    QHBoxLayout* line = newMicrophoneTagRow(row, 12);
    line->addWidget(new MicrophoneTagColorDot(tag.color.color(), 14, true, row));
    auto* title = new QLabel(tag.title, row);
    title->setTextFormat(Qt::PlainText);
    line->addWidget(title, 1);
    auto* trash = new QToolButton(row);
    trash->setObjectName(QStringLiteral("deleteTag"));
    trash->setAutoRaise(true);
    trash->setIcon(QIcon::fromTheme(QStringLiteral("trash"),
                                    QIcon(QStringLiteral(":/icons/quillora-symbols/scalable/trash.svg"))));
    trash->setToolTip(QStringLiteral("Delete tag"));
    trash->setAccessibleName(QStringLiteral("Delete tag"));
    const QString id = tag.id;
    connect(trash, &QToolButton::clicked, this,
            [this, id] { m_binding.edit([&](PerAppAudioMicrophoneTagsPayload& p) { p.deleteTag(id); }); });
    line->addWidget(trash);
    addMicrophoneTagRow(m_list, row);
  }
  m_list->setHidden(payload.definitions.isEmpty());
  m_empty->setHidden(!payload.definitions.isEmpty());
}

PerAppAudioMicrophoneDeviceTagAssignmentSheet::PerAppAudioMicrophoneDeviceTagAssignmentSheet(
    const QString& deviceName, const QString& deviceUID, PerAppAudioMicrophoneTagsBinding& binding, QWidget* parent)
    : QWidget(parent), m_deviceUID(deviceUID), m_binding(binding) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(14);
  m_title = microphoneTagHeading(QStringLiteral("Tags for “%1”").arg(deviceName), 3, this);
  m_title->setWordWrap(true);
  m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 4);
  stack->addWidget(m_title);
  m_list = microphoneTagList(180, 360, this);
  stack->addWidget(m_list);
  m_hint = microphoneTagNote(QStringLiteral("Create tags first using “Manage tags…”."), this);
  stack->addWidget(m_hint);
  stack->addStretch(1);
  connect(&binding, &PerAppAudioMicrophoneTagsBinding::changed, this,
          &PerAppAudioMicrophoneDeviceTagAssignmentSheet::rebuild, Qt::QueuedConnection);
  rebuild();
}

QAbstractButton* PerAppAudioMicrophoneDeviceTagAssignmentSheet::toggle(int row) const {
  QWidget* widget = microphoneTagRowAt(m_list, row);
  return widget ? widget->findChild<QAbstractButton*>() : nullptr;
}

void PerAppAudioMicrophoneDeviceTagAssignmentSheet::rebuild() {
  m_list->clear();
  const PerAppAudioMicrophoneTagsPayload payload = m_binding.payload();
  for (const PerAppAudioMicrophoneTagDefinition& tag : payload.definitions) {
    QWidget* row = nullptr;
    QHBoxLayout* line = newMicrophoneTagRow(row, 10);
    auto* box = new QCheckBox(row);
    box->setChecked(payload.isTagAssigned(tag.id, m_deviceUID));
    box->setAccessibleName(tag.title);
    line->addWidget(box);
    line->addWidget(new MicrophoneTagColorDot(tag.color.color(), 12, false, row));
    auto* title = new QLabel(tag.title, row);
    title->setTextFormat(Qt::PlainText);
    title->setBuddy(box);
    line->addWidget(title, 1);
    const QString id = tag.id;
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
      m_binding.edit([&](PerAppAudioMicrophoneTagsPayload& p) { p.setTagAssigned(id, m_deviceUID, on); });
    });
    addMicrophoneTagRow(m_list, row);
  }
  m_list->setHidden(payload.definitions.isEmpty());
  m_hint->setHidden(!payload.definitions.isEmpty());
}
