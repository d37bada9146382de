#include "recording_windows/audio/views/audio_input_device_chooser_view.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/views/microphone_tag_chips.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

QIcon chooserSymbol(const QString& name) {
  return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/quillora-symbols/scalable/%1.svg").arg(name)));
}

QFont chooserFont(const QFont& base, double pointSize, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  return font;
}

QString chooserRowAccessibleName(const AudioInputDevicePickerRowModel& row, bool selected,
                                 const QList<PerAppAudioMicrophoneTagDefinition>& tags) {
  QString name = row.name;
  if (row.lineStatus) name += QStringLiteral(", ") + *row.lineStatus;
  if (selected) name += QStringLiteral(", selected");
  if (!tags.isEmpty()) {
    QStringList titles;
    for (const PerAppAudioMicrophoneTagDefinition& tag : tags) titles << tag.title;
    name += QStringLiteral(", tags: ") + titles.join(QStringLiteral(", "));
  }
  return name;
}

}  // namespace

AudioInputDeviceChooserRowButton::AudioInputDeviceChooserRowButton(const AudioInputDevicePickerRowModel& row,
                                                                   bool selected,
                                                                   const QList<PerAppAudioMicrophoneTagDefinition>& tags,
                                                                   bool showsTags, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected) {
  setObjectName(QStringLiteral("audioInputDevice.") + row.id);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  m_mark = new QLabel(this);
  m_mark->setObjectName(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
  const QColor markColor = selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
  QPixmap mark = chooserSymbol(m_mark->objectName()).pixmap(16, 16);
  if (!mark.isNull()) {
    QPainter tint(&mark);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(mark.rect(), markColor);
  }
  m_mark->setPixmap(mark);
  m_mark->setContentsMargins(0, 2, 0, 0);
  line->addWidget(m_mark, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  auto* name = new QLabel(row.name, this);
  name->setTextFormat(Qt::PlainText);
  name->setWordWrap(true);
  text->addWidget(name);
  if (row.lineStatus && !row.lineStatus->isEmpty()) {
    auto* status = new QLabel(*row.lineStatus, this);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setForegroundRole(QPalette::PlaceholderText);
    text->addWidget(status);
  }
  if (showsTags && !tags.isEmpty()) {
    m_chips = new PerAppAudioMicrophoneTagChipStrip(this);
    m_chips->setTags(tags, 3);
    m_chips->setContentsMargins(0, 2, 0, 0);
    text->addWidget(m_chips, 0, Qt::AlignLeft);
  }
  line->addLayout(text, 1);
  setAccessibleName(chooserRowAccessibleName(row, selected, showsTags ? tags : QList<PerAppAudioMicrophoneTagDefinition>{}));
}

QSize AudioInputDeviceChooserRowButton::sizeHint() const { return layout()->sizeHint(); }

void AudioInputDeviceChooserRowButton::paintEvent(QPaintEvent*) {}

AudioInputDeviceChooserView::AudioInputDeviceChooserView(Host host, QWidget* parent)
    : QWidget(parent), m_host(std::move(host)) {
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(0);
  if (m_host.isGuideWindow) {
    stack->setContentsMargins(0, 0, 0, 0);
  } else {
    stack->setContentsMargins(16, 16, 16, 16);
    setMinimumWidth(340);
    auto* title = new QLabel(QStringLiteral("Choose audio input device"), this);
    title->setFont(chooserFont(font(), font().pointSizeF() + 1, QFont::DemiBold));
    title->setAccessibleDescription(QStringLiteral("heading"));
    stack->addWidget(title);
    stack->addSpacing(8);
  }

  auto* filterRow = new QWidget(this);
  filterRow->setObjectName(QStringLiteral("audioInputFilterField"));
  filterRow->setStyleSheet(QStringLiteral(
      "#audioInputFilterField { background: palette(base); border: 1px solid rgba(127,127,127,0.3); border-radius: 10px; }"));
  auto* filterLine = new QHBoxLayout(filterRow);
  filterLine->setContentsMargins(10, 8, 10, 8);
  filterLine->setSpacing(8);
  auto* glass = new QLabel(filterRow);
  glass->setPixmap(chooserSymbol(QStringLiteral("magnifyingglass")).pixmap(13, 13));
  filterLine->addWidget(glass);
  m_filter = new QLineEdit(filterRow);
  m_filter->setFrame(false);
  m_filter->setPlaceholderText(QStringLiteral("Filter by device name"));
  m_filter->setAccessibleName(QStringLiteral("Filter audio input devices by name"));
  m_filter->setFont(chooserFont(font(), 13 * 0.75, QFont::Normal));
  m_filter->setStyleSheet(QStringLiteral("background: transparent;"));
  connect(m_filter, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_host.onFilterTextChanged) m_host.onFilterTextChanged(text);
  });
  filterLine->addWidget(m_filter, 1);
  auto* filterBlock = new QVBoxLayout;
  filterBlock->setSpacing(8);
  filterBlock->addWidget(filterRow);
  if (m_host.tags) {
    m_manageTags = new QToolButton(this);
    m_manageTags->setText(QStringLiteral("Manage tags…"));
    m_manageTags->setAutoRaise(true);
    m_manageTags->setFont(chooserFont(font(), font().pointSizeF() - 1, QFont::DemiBold));
    m_manageTags->setAccessibleName(QStringLiteral("Manage microphone tags"));
    connect(m_manageTags, &QToolButton::clicked, this, [] { GuideWindowController::show(GuideWindowID::perAppMicTagLibrary); });
    filterBlock->addWidget(m_manageTags, 0, Qt::AlignLeft);
  }
  stack->addLayout(filterBlock);
  stack->addSpacing(10);

  m_scroll = new QScrollArea(this);
  QScrollArea* scroll = m_scroll;
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(320, 220);
  m_list = new QWidget;
  m_listRows = new QVBoxLayout(m_list);
  m_listRows->setContentsMargins(4, 4, 4, 4);
  m_listRows->setSpacing(0);
  m_listRows->addStretch(1);
  scroll->setWidget(m_list);
  stack->addWidget(scroll, 1);
  m_empty = new QLabel(this);
  m_empty->setTextFormat(Qt::PlainText);
  m_empty->setWordWrap(true);
  m_empty->setForegroundRole(QPalette::PlaceholderText);
  m_empty->setContentsMargins(0, 8, 0, 8);
  stack->addWidget(m_empty);

  stack->addSpacing(8);
  auto* bottom = new QHBoxLayout;
  m_refresh = new QPushButton(QStringLiteral("Refresh Devices"), this);
  connect(m_refresh, &QPushButton::clicked, this, [this] {
    if (!m_disabled && m_host.onRefresh) m_host.onRefresh();
  });
  bottom->addWidget(m_refresh);
  bottom->addStretch(1);
  stack->addLayout(bottom);

  if (m_host.tags) {
    connect(m_host.tags, &PerAppAudioMicrophoneTagsBinding::changed, this, &AudioInputDeviceChooserView::rebuild,
            Qt::QueuedConnection);
  }
  rebuild();
}

void AudioInputDeviceChooserView::setFilterText(const QString& text) {
  if (m_filter->text() == text) return;
  const QSignalBlocker quiet(m_filter);
  m_filter->setText(text);
}

void AudioInputDeviceChooserView::setEmptyCatalogMessage(const QString& message) { m_empty->setText(message); }

void AudioInputDeviceChooserView::setDevices(const QList<AudioInputDevicePickerRowModel>& devices) {
  if (devices == m_devices) return;
  m_devices = devices;
  rebuild();
}

void AudioInputDeviceChooserView::setSelectedDeviceID(const std::optional<QString>& id) {
  if (id == m_selectedID) return;
  m_selectedID = id;
  rebuild();
}

void AudioInputDeviceChooserView::setInteractionDisabled(bool disabled) {
  if (disabled == m_disabled) return;
  m_disabled = disabled;
  m_filter->setEnabled(!disabled);
  m_refresh->setEnabled(!disabled);
  if (m_manageTags) m_manageTags->setEnabled(!disabled);
  rebuild();
}

QAbstractButton* AudioInputDeviceChooserView::manageTagsButton() const { return m_manageTags; }

QAbstractButton* AudioInputDeviceChooserView::tagsButton(int row) const {
  return row >= 0 && row < m_tagButtons.size() ? m_tagButtons[row] : nullptr;
}

QString AudioInputDeviceChooserView::rowAccessibleName(int row) const {
  return row >= 0 && row < m_rows.size() ? m_rows[row]->accessibleName() : QString();
}

void AudioInputDeviceChooserView::rebuild() {
  // Later: a row's own button may be the one reporting the click that led here.
  for (QWidget* row : m_list->findChildren<QWidget*>(QStringLiteral("audioInputDeviceRow"), Qt::FindDirectChildrenOnly)) {
    row->hide();
    m_listRows->removeWidget(row);
    row->setObjectName(QString());
    row->deleteLater();
  }
  m_rows.clear();
  m_tagButtons.clear();
  const PerAppAudioMicrophoneTagsPayload tags = m_host.tags ? m_host.tags->payload() : PerAppAudioMicrophoneTagsPayload{};
  int index = 0;
  for (const AudioInputDevicePickerRowModel& device : m_devices) {
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("audioInputDeviceRow"));
    row->setAutoFillBackground(true);
    row->setBackgroundRole(index % 2 ? QPalette::AlternateBase : QPalette::Base);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(8);
    const bool selected = m_selectedID && *m_selectedID == device.id;
    auto* button = new AudioInputDeviceChooserRowButton(device, selected, tags.tags(device.id), bool(m_host.tags), row);
    button->setEnabled(!m_disabled);
    const QString id = device.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { choose(id); });
    line->addWidget(button, 1);
    m_rows.append(button);
    if (m_host.tags) {
      auto* tagsButton = new QToolButton(row);
      tagsButton->setText(QStringLiteral("Tags…"));
      tagsButton->setFont(chooserFont(font(), font().pointSizeF() - 2, QFont::DemiBold));
      tagsButton->setAccessibleName(QStringLiteral("Edit tags for ") + device.name);
      tagsButton->setEnabled(!m_disabled);
      connect(tagsButton, &QToolButton::clicked, this, [this, device] { openTagAssignment(device); });
      line->addWidget(tagsButton, 0, Qt::AlignTop);
      m_tagButtons.append(tagsButton);
    }
    m_listRows->insertWidget(index++, row);
  }
  m_scroll->setHidden(m_devices.isEmpty());
  m_empty->setHidden(!m_devices.isEmpty());
}

void AudioInputDeviceChooserView::choose(const QString& id) {
  if (m_disabled) return;
  if (m_host.onSelect) m_host.onSelect(id);
  if (!m_host.isGuideWindow && m_host.dismiss) m_host.dismiss();
}

void AudioInputDeviceChooserView::openTagAssignment(const AudioInputDevicePickerRowModel& row) {
  if (m_disabled) return;
  const PerAppMicTagAssignmentContext context{row.id, row.name};
  GuideWindowController::show(GuideWindowID::perAppMicTagAssignment, std::nullopt, std::nullopt,
                              [context](GuideWindowSession& session) { session.setPerAppMicTagAssignmentContext(context); });
}

AudioInputTroubleshootingView::AudioInputTroubleshootingView(std::function<void()> onRefreshDevices,
                                                             std::function<void()> onChangeDevice, QWidget* parent)
    : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  auto* note = new QLabel(QStringLiteral("Quillora could not detect input from the selected device. Make sure the "
                                         "device is connected and not muted."),
                          this);
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setForegroundRole(QPalette::PlaceholderText);
  stack->addWidget(note);
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(8);
  buttons->setContentsMargins(0, 4, 0, 0);
  m_refresh = new QPushButton(QStringLiteral("Refresh Devices"), this);
  m_change = new QPushButton(QStringLiteral("Change Device"), this);
  connect(m_refresh, &QPushButton::clicked, this, [onRefreshDevices] {
    if (onRefreshDevices) onRefreshDevices();
  });
  connect(m_change, &QPushButton::clicked, this, [onChangeDevice] {
    if (onChangeDevice) onChangeDevice();
    GuideWindowController::dismiss(GuideWindowID::audioTroubleshooting);
  });
  buttons->addWidget(m_refresh, 0, Qt::AlignLeft);
  buttons->addWidget(m_change, 0, Qt::AlignLeft);
  stack->addLayout(buttons);
  stack->addStretch(1);
}
