#include "settings/ui/audio/views/audio_input_device_section.h"

#include "ui/theme/views/themed_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

AudioInputDeviceSection::AudioInputDeviceSection(Actions actions, bool showsTitle, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  if (showsTitle) {
    auto* title = new QLabel(QStringLiteral("Audio Input Device"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    stack->addWidget(title);
  }
  auto* selectedRow = new QHBoxLayout;
  m_name = new QLabel(this);
  m_name->setTextFormat(Qt::PlainText);
  m_name->setObjectName(QStringLiteral("selectedDeviceName"));
  m_healthLabel = new QLabel(this);
  m_healthLabel->setObjectName(QStringLiteral("deviceHealth"));
  selectedRow->addWidget(m_name, 1);
  selectedRow->addWidget(m_healthLabel);
  stack->addLayout(selectedRow);

  auto* searchRow = new QHBoxLayout;
  m_filter = new QLineEdit(this);
  m_filter->setPlaceholderText(QStringLiteral("Search devices"));
  m_filter->setClearButtonEnabled(true);
  connect(m_filter, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_actions.onFilterTextChanged) m_actions.onFilterTextChanged(text);
  });
  m_refresh = new GlassyButton(QStringLiteral("Refresh Devices"), this);
  m_refresh->setCompact(true);
  connect(m_refresh, &QAbstractButton::clicked, this, &AudioInputDeviceSection::refresh);
  searchRow->addWidget(m_filter, 1);
  searchRow->addWidget(m_refresh);
  stack->addLayout(searchRow);

  m_list = new QListWidget(this);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumHeight(120);
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pickRow(m_list->row(item)); });
  stack->addWidget(m_list, 1);
  m_empty = new QLabel(this);
  m_empty->setTextFormat(Qt::PlainText);
  m_empty->setWordWrap(true);
  m_empty->setAlignment(Qt::AlignCenter);
  stack->addWidget(m_empty);
  setHealthState(m_health);
  rebuildList();
}

void AudioInputDeviceSection::setInteractionDisabled(bool disabled) {
  m_disabled = disabled;
  m_filter->setEnabled(!disabled);
  m_list->setEnabled(!disabled);
  m_refresh->setEnabled(!disabled);
}

void AudioInputDeviceSection::setFilterText(const QString& text) {
  if (m_filter->text() == text) return;
  const QSignalBlocker quiet(m_filter);
  m_filter->setText(text);
}

void AudioInputDeviceSection::setEmptyMessage(const QString& message) { m_empty->setText(message); }
void AudioInputDeviceSection::setSelectedDeviceName(const QString& name) { m_name->setText(name); }

void AudioInputDeviceSection::setHealthState(AudioInputDeviceHealthState state) {
  m_health = state;
  m_healthLabel->setText(audioInputDeviceHealthStateText(state));
}

void AudioInputDeviceSection::setDevices(const QList<AudioInputDevicePickerRowModel>& devices) {
  if (devices == m_devices) return;
  m_devices = devices;
  rebuildList();
}

void AudioInputDeviceSection::setSelectedDeviceID(const std::optional<QString>& id) {
  if (id == m_selectedID) return;
  m_selectedID = id;
  rebuildList();
}

QString AudioInputDeviceSection::filterText() const { return m_filter->text(); }
QString AudioInputDeviceSection::selectedDeviceNameText() const { return m_name->text(); }
QString AudioInputDeviceSection::emptyMessageText() const { return m_empty->text(); }
bool AudioInputDeviceSection::isEmptyMessageShown() const { return !m_empty->isHidden(); }

void AudioInputDeviceSection::pickRow(int row) {
  if (m_disabled || row < 0 || row >= m_devices.size()) return;
  if (m_actions.onSelectDevice) m_actions.onSelectDevice(m_devices[row].id);
}

void AudioInputDeviceSection::refresh() {
  if (m_disabled) return;
  if (m_actions.onRefreshDevices) m_actions.onRefreshDevices();
  if (m_actions.refreshedDevices) setDevices(m_actions.refreshedDevices());
}

void AudioInputDeviceSection::rebuildList() {
  const QSignalBlocker quiet(m_list);
  m_list->clear();
  for (const AudioInputDevicePickerRowModel& row : m_devices) {
    QString text = row.name;
    if (row.lineStatus && !row.lineStatus->isEmpty()) text += QStringLiteral(" — ") + *row.lineStatus;
    auto* item = new QListWidgetItem(text, m_list);
    item->setData(Qt::UserRole, row.id);
    if (m_selectedID && *m_selectedID == row.id) item->setSelected(true);
  }
  m_list->setHidden(m_devices.isEmpty());
  m_empty->setHidden(!m_devices.isEmpty());
}
