#include "recording_windows/audio/views/audio_input_device_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/microphone_tag_chips.h"
#include "ui/theme/views/themed_buttons.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <utility>

AudioInputDeviceStatusPill::AudioInputDeviceStatusPill(QWidget* parent) : QWidget(parent) {
  QFont caption = font();
  caption.setPointSizeF(std::max(7.0, caption.pointSizeF() - 1));
  caption.setWeight(QFont::Medium);
  setFont(caption);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AudioInputDeviceStatusPill::setState(AudioInputDeviceHealthState state) {
  m_text = audioInputDeviceHealthPillLabel(state);
  setAccessibleName(m_text);
  updateGeometry();
  update();
}

QSize AudioInputDeviceStatusPill::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 16)), int(std::ceil(metrics.height() + 8)));
}

void AudioInputDeviceStatusPill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.1f * 0.65f);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const QRectF bounds(rect());
  p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

AudioInputDeviceSection::AudioInputDeviceSection(Actions actions, bool showsTitle, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  if (showsTitle) {
    auto* title = new QLabel(QStringLiteral("Audio input device"), this);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    title->setAccessibleDescription(QStringLiteral("heading"));
    stack->addWidget(title);
  }

  m_info = new QWidget(this);
  auto* info = new QVBoxLayout(m_info);
  info->setContentsMargins(0, 0, 0, 0);
  info->setSpacing(4);
  auto* nameLine = new QHBoxLayout;
  nameLine->setSpacing(10);
  m_name = new QLabel(m_info);
  m_name->setTextFormat(Qt::PlainText);
  m_name->setObjectName(QStringLiteral("selectedDeviceName"));
  m_name->setWordWrap(true);  // sets the height-for-width flag of its Preferred policy
  nameLine->addWidget(m_name, 1);
  m_chips = new PerAppAudioMicrophoneTagChipStrip(m_info);
  nameLine->addWidget(m_chips);
  info->addLayout(nameLine);
  m_explanation = new QLabel(m_info);
  m_explanation->setTextFormat(Qt::PlainText);
  m_explanation->setWordWrap(true);
  m_explanation->setForegroundRole(QPalette::PlaceholderText);
  info->addWidget(m_explanation);

  m_pill = new AudioInputDeviceStatusPill(this);
  m_change = new GlassyButton(QStringLiteral("Change…"), this);
  m_change->setColor(colorblindAdjustedColor(QColor(0, 122, 255)));
  m_change->setSymbol(QStringLiteral("waveform.and.mic"));
  m_change->setAccessibleName(QStringLiteral("Change audio input device"));
  QFont semibold = m_change->font();
  semibold.setWeight(QFont::DemiBold);
  m_change->setFont(semibold);
  connect(m_change, &QAbstractButton::clicked, this, &AudioInputDeviceSection::changeDevice);

  m_deviceRow = new QGridLayout;
  m_deviceRow->setContentsMargins(0, 0, 0, 0);
  stack->addLayout(m_deviceRow);
  placeDeviceRow(false);

  m_actionRow = new QWidget(this);
  auto* actionLine = new QHBoxLayout(m_actionRow);
  actionLine->setContentsMargins(0, 2, 0, 0);
  actionLine->setSpacing(12);
  m_troubleshoot = new QPushButton(QStringLiteral("Troubleshoot…"), m_actionRow);
  m_troubleshoot->setAccessibleName(QStringLiteral("Troubleshoot audio input"));
  connect(m_troubleshoot, &QPushButton::clicked, this, &AudioInputDeviceSection::troubleshoot);
  m_refreshDevices = new QPushButton(QStringLiteral("Refresh Devices"), m_actionRow);
  m_refreshDevices->setAccessibleName(QStringLiteral("Refresh audio input devices"));
  connect(m_refreshDevices, &QPushButton::clicked, this, [this] {
    if (!m_disabled && m_actions.onRefreshDevices) m_actions.onRefreshDevices();
  });
  actionLine->addWidget(m_troubleshoot);
  actionLine->addWidget(m_refreshDevices);
  actionLine->addStretch(1);
  stack->addWidget(m_actionRow);
  refreshState();
}

AudioInputDeviceSection::~AudioInputDeviceSection() { closePopover(); }

void AudioInputDeviceSection::placeDeviceRow(bool narrow) {
  m_narrow = narrow;
  for (QWidget* widget : {m_info, static_cast<QWidget*>(m_pill), static_cast<QWidget*>(m_change)})
    m_deviceRow->removeWidget(widget);
  for (int column = 0; column < 4; ++column) m_deviceRow->setColumnStretch(column, 0);
  if (narrow) {
    m_deviceRow->setHorizontalSpacing(0);
    m_deviceRow->setVerticalSpacing(10);
    m_deviceRow->addWidget(m_info, 0, 0, 1, 3);
    m_deviceRow->addWidget(m_pill, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_deviceRow->setColumnStretch(1, 1);
    m_deviceRow->addWidget(m_change, 1, 2);
  } else {
    m_deviceRow->setHorizontalSpacing(12);
    m_deviceRow->setVerticalSpacing(0);
    m_deviceRow->addWidget(m_info, 0, 0, Qt::AlignVCenter);
    m_deviceRow->setColumnStretch(0, 1);
    m_deviceRow->setColumnMinimumWidth(1, 0);
    m_deviceRow->addWidget(m_pill, 0, 1, Qt::AlignVCenter);
    m_deviceRow->addWidget(m_change, 0, 2, Qt::AlignVCenter);
  }
}

// The wide row is tried first: it fits when the name's first word, the chips, the pill and the
// button stand side by side with their gaps.
void AudioInputDeviceSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int nameMinimum = std::min(m_name->sizeHint().width(), 160);
  const int chips = m_chips->isHidden() ? 0 : m_chips->sizeHint().width() + 10;
  const int pill = m_pill->isHidden() ? 0 : m_pill->sizeHint().width() + 12;
  const int wide = nameMinimum + chips + 8 + pill + 12 + m_change->sizeHint().width();
  const bool narrow = event->size().width() < wide;
  if (narrow != m_narrow) placeDeviceRow(narrow);
}

void AudioInputDeviceSection::setInteractionDisabled(bool disabled) {
  if (disabled == m_disabled) return;
  m_disabled = disabled;
  m_change->setEnabled(!disabled);
  m_troubleshoot->setEnabled(!disabled);
  m_refreshDevices->setEnabled(!disabled);
  if (disabled) {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.75);
    setGraphicsEffect(effect);
  } else {
    setGraphicsEffect(nullptr);
  }
  if (m_popoverChooser) m_popoverChooser->setInteractionDisabled(disabled);
}

void AudioInputDeviceSection::setFilterText(const QString& text) {
  m_filterText = text;
  if (m_popoverChooser) m_popoverChooser->setFilterText(text);
}

void AudioInputDeviceSection::setEmptyMessage(const QString& message) {
  m_emptyMessage = message;
  if (m_popoverChooser) m_popoverChooser->setEmptyCatalogMessage(message);
}

void AudioInputDeviceSection::setSelectedDeviceName(const QString& name) {
  m_name->setText(name);
  // At most two lines; the rest is cut rather than pushing the row taller.
  m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
}

QString AudioInputDeviceSection::selectedDeviceNameText() const { return m_name->text(); }

void AudioInputDeviceSection::setHealthState(AudioInputDeviceHealthState state) {
  m_health = state;
  refreshState();
}

void AudioInputDeviceSection::setDevices(const QList<AudioInputDevicePickerRowModel>& devices) {
  m_devices = devices;
  if (m_popoverChooser) m_popoverChooser->setDevices(devices);
}

void AudioInputDeviceSection::setSelectedDeviceID(const std::optional<QString>& id) {
  m_selectedID = id;
  if (m_popoverChooser) m_popoverChooser->setSelectedDeviceID(id);
  refreshChips();
}

void AudioInputDeviceSection::setMicrophoneTagsBinding(PerAppAudioMicrophoneTagsBinding* binding) {
  if (m_tags == binding) return;
  if (m_tags) disconnect(m_tags, nullptr, this, nullptr);
  m_tags = binding;
  if (binding) connect(binding, &PerAppAudioMicrophoneTagsBinding::changed, this, &AudioInputDeviceSection::refreshChips);
  refreshChips();
}

void AudioInputDeviceSection::refreshState() {
  m_pill->setState(m_health);
  m_pill->setHidden(m_health == AudioInputDeviceHealthState::ready);
  const QString explanation = audioInputDeviceHealthExplanation(m_health);
  m_explanation->setText(explanation);
  m_explanation->setHidden(explanation.isEmpty());
  const AudioInputDeviceHealthAction action = audioInputDeviceHealthAction(m_health);
  m_troubleshoot->setHidden(action != AudioInputDeviceHealthAction::troubleshoot);
  m_refreshDevices->setHidden(action != AudioInputDeviceHealthAction::refreshDevices);
  m_actionRow->setHidden(action == AudioInputDeviceHealthAction::none);
}

void AudioInputDeviceSection::refreshChips() {
  const QString id = m_selectedID.value_or(QString()).trimmed();
  const QList<PerAppAudioMicrophoneTagDefinition> tags =
      m_tags && !id.isEmpty() ? m_tags->payload().tags(id) : QList<PerAppAudioMicrophoneTagDefinition>{};
  m_chips->setTags(tags, 6);
}

void AudioInputDeviceSection::changeDevice() {
  if (m_disabled) return;
  if (m_useGuideWindow) openGuideWindowChooser();
  else showPopoverChooser();
}

void AudioInputDeviceSection::showPopoverChooser() {
  if (m_popover) return;
  auto* popover = new QFrame(this, Qt::Popup);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setFrameShape(QFrame::StyledPanel);
  popover->setObjectName(QStringLiteral("audioInputDeviceChooserPopover"));
  AudioInputDeviceChooserView::Host host;
  host.isGuideWindow = false;
  host.dismiss = [popover] { popover->close(); };
  host.onSelect = [this](const QString& id) {
    if (m_actions.onSelectDevice) m_actions.onSelectDevice(id);
  };
  host.onRefresh = [this] {
    if (m_actions.onRefreshDevices) m_actions.onRefreshDevices();
  };
  host.onFilterTextChanged = [this](const QString& text) {
    m_filterText = text;
    if (m_actions.onFilterTextChanged) m_actions.onFilterTextChanged(text);
  };
  host.tags = m_tags;
  auto* chooser = new AudioInputDeviceChooserView(host, popover);
  chooser->setFilterText(m_filterText);
  chooser->setEmptyCatalogMessage(m_emptyMessage);
  chooser->setDevices(m_devices);
  chooser->setSelectedDeviceID(m_selectedID);
  chooser->setInteractionDisabled(m_disabled);
  auto* frame = new QVBoxLayout(popover);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(chooser);
  m_popover = popover;
  m_popoverChooser = chooser;
  popover->adjustSize();
  // Under the button, kept on the button's screen.
  QPoint at = m_change->mapToGlobal(QPoint(m_change->width() / 2 - popover->width() / 2, m_change->height() + 4));
  if (QScreen* screen = m_change->screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
    if (at.y() + popover->height() > area.bottom())
      at.setY(std::max(area.top(), m_change->mapToGlobal(QPoint(0, 0)).y() - popover->height() - 4));
  }
  popover->move(at);
  popover->show();
}

void AudioInputDeviceSection::closePopover() {
  if (m_popover) m_popover->close();
}

void AudioInputDeviceSection::openGuideWindowChooser() {
  auto context = std::make_shared<AudioInputDeviceChooserContext>();
  context->setFilterText(m_filterText);
  context->setDevices(m_devices);
  context->emptyCatalogMessage = m_emptyMessage;
  context->selectedDeviceID = m_selectedID;
  context->isInteractionDisabled = m_disabled;
  context->onSelectDevice = m_actions.onSelectDevice;
  context->onRefreshDevices = m_actions.onRefreshDevices;
  context->refreshedDevices = m_actions.refreshedDevices;
  context->usesMicrophoneTags = bool(m_tags);
  GuideWindowController::show(GuideWindowID::audioDeviceChooser, std::nullopt, std::nullopt,
                              [context](GuideWindowSession& session) { session.setAudioDeviceChooserContext(context); });
}

void AudioInputDeviceSection::troubleshoot() {
  if (m_disabled) return;
  AudioInputTroubleshootingContext context;
  context.onRefreshDevices = m_actions.onRefreshDevices;
  QPointer<AudioInputDeviceSection> self(this);
  context.onChangeDevice = [self] {
    GuideWindowController::dismiss(GuideWindowID::audioTroubleshooting);
    if (self) self->changeDevice();
  };
  GuideWindowController::show(GuideWindowID::audioTroubleshooting, std::nullopt, std::nullopt,
                              [context](GuideWindowSession& session) { session.setAudioTroubleshootingContext(context); });
}
