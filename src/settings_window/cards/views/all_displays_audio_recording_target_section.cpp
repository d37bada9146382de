#include "settings_window/cards/views/all_displays_audio_recording_target_section.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording/engine/integration/all_displays_audio_choice.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/controls/views/settings_text.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace all_displays_audio_detail {

constexpr int kMinimumTileWidth = 140;
constexpr int kTileSpacing = 8;

AllDisplaysAudioTargetPicker::DisplayLoader& loaderSlot() {
  static AllDisplaysAudioTargetPicker::DisplayLoader loader;
  return loader;
}

SettingsText* secondaryText(const QString& text, QWidget* parent) {
  auto* label = new SettingsText(text, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, parent);
  label->setWordWrap(true);
  return label;
}

// A change applied on a later turn, so the button that asked for it has returned first.
void later(QObject* context, std::function<void()> task) { QTimer::singleShot(0, context, std::move(task)); }

}  // namespace all_displays_audio_detail

using namespace all_displays_audio_detail;

void AllDisplaysAudioTargetPicker::setDisplayLoader(DisplayLoader loader) { loaderSlot() = std::move(loader); }

AllDisplaysAudioTargetPicker::AllDisplaysAudioTargetPicker(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("AllDisplaysAudioTargetPicker"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* modes = new QHBoxLayout;
  modes->setSpacing(8);
  const QColor green = colorblindAdjustedColor(SystemColors::green());
  AppSettings* s = &settings;
  m_oneFile = SettingsCardParts::optionButton(tr("1 file"), green, false, [this, s] {
    later(this, [s] { s->setAllDisplaysDuplicateAudioToAllFiles(false); });
  });
  m_oneFile->setObjectName(QStringLiteral("AllDisplaysAudioMode.oneFile"));
  m_oneFile->setToolTip(tr("One audio track, one file"));
  m_everyFile = SettingsCardParts::optionButton(tr("Every file"), green, false, [this, s] {
    later(this, [s] { s->setAllDisplaysDuplicateAudioToAllFiles(true); });
  });
  m_everyFile->setObjectName(QStringLiteral("AllDisplaysAudioMode.everyFile"));
  m_everyFile->setToolTip(tr("Same audio track on each file"));
  modes->addWidget(m_oneFile);
  modes->addWidget(m_everyFile);
  OptionGroupKeys::formGroup({m_oneFile, m_everyFile});
  column->addLayout(modes);

  m_status = new QWidget(this);
  m_statusLayout = new QVBoxLayout(m_status);
  m_statusLayout->setContentsMargins(0, 0, 0, 0);
  m_statusLayout->setSpacing(6);
  m_statusLabel = secondaryText(QString(), m_status);
  m_statusLabel->setObjectName(QStringLiteral("AllDisplaysAudioStatus"));
  m_statusLayout->addWidget(m_statusLabel);
  m_retry = new QPushButton(tr("Retry"), m_status);
  m_retry->setObjectName(QStringLiteral("AllDisplaysAudioRetry"));
  m_retry->setAutoDefault(false);
  connect(m_retry, &QPushButton::clicked, this, [this] { later(this, [this] { loadAllDisplaysAudioDisplays(); }); });
  m_statusLayout->addWidget(m_retry, 0, Qt::AlignLeft);
  column->addWidget(m_status);

  m_grid = new QWidget(this);
  m_grid->setObjectName(QStringLiteral("AllDisplaysAudioTiles"));
  auto* grid = new QGridLayout(m_grid);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kTileSpacing);
  column->addWidget(m_grid);

  m_footnote = secondaryText(QString(), this);
  m_footnote->setObjectName(QStringLiteral("AllDisplaysAudioFootnote"));
  column->addWidget(m_footnote);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::allDisplaysDuplicateAudioToAllFiles || id == SettingId::allDisplaysAudioDisplayID ||
        id == SettingId::recordMicrophone || id == SettingId::appCoreMicrophoneEnabled ||
        id == SettingId::recordingEngine || id == SettingId::displayMode || id == SettingId::recordingTarget)
      later(this, [this] { refresh(); });
  });
  watchScreens();
  refresh();
}

void AllDisplaysAudioTargetPicker::watchScreens() {
  auto reloadOnChange = [this] { loadAllDisplaysAudioDisplays(); };
  auto watch = [this, reloadOnChange](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, reloadOnChange);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, reloadOnChange](QScreen* screen) {
    watch(screen);
    reloadOnChange();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, reloadOnChange);
}

void AllDisplaysAudioTargetPicker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_loadedOnce) {
    m_loadedOnce = true;
    loadAllDisplaysAudioDisplays();
  }
}

void AllDisplaysAudioTargetPicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_tiles.isEmpty() && columnCount() != m_builtColumns) refresh();
}

void AllDisplaysAudioTargetPicker::loadAllDisplaysAudioDisplays() {
  m_isLoading = true;
  m_loadError.reset();
  // Each load carries its token: an answer that a newer load has overtaken is dropped, so an
  // older list finishing last never replaces a newer one.
  const quint64 token = ++m_loadToken;
  QPointer<AllDisplaysAudioTargetPicker> self(this);
  auto done = [self, token](std::optional<QList<ShareableDisplay>> displays, QString error) {
    if (!self || token != self->m_loadToken) return;
    self->m_isLoading = false;
    if (displays) {
      self->m_displays = *displays;
    } else {
      self->m_displays.clear();
      self->m_loadError = error;
    }
    self->refresh();
  };
  refresh();
  if (const DisplayLoader& loader = loaderSlot()) loader(std::move(done));
  else sortedRecordingDisplays(std::move(done));
}

quint32 AllDisplaysAudioTargetPicker::chosenDisplayID() const {
  if (const std::optional<quint32> stored = m_settings.allDisplaysAudioDisplayID()) return *stored;
  return allDisplaysAudioEffectiveDisplayID(m_displays);
}

QString AllDisplaysAudioTargetPicker::statusText() const { return m_status->isHidden() ? QString() : m_statusLabel->text(); }

int AllDisplaysAudioTargetPicker::columnCount() const {
  const int width = std::max(this->width(), kMinimumTileWidth);
  return std::max(1, (width + kTileSpacing) / (kMinimumTileWidth + kTileSpacing));
}

void AllDisplaysAudioTargetPicker::refresh() {
  const bool everyFile = m_settings.allDisplaysDuplicateAudioToAllFiles();
  m_oneFile->setSelected(!everyFile);
  m_everyFile->setSelected(everyFile);

  for (SelectableOptionButton* tile : m_tiles) {
    tile->hide();
    tile->deleteLater();
  }
  m_tiles.clear();
  m_builtColumns = 0;

  const bool showsTiles = !m_isLoading && !m_loadError && m_settings.isAllDisplaysRecordingMode() &&
                          m_settings.isMicrophoneEnabledForCurrentEngine() && !everyFile;
  m_retry->setVisible(!m_isLoading && m_loadError.has_value());
  if (m_isLoading) m_statusLabel->setText(tr("Loading displays…"));
  else if (m_loadError) m_statusLabel->setText(tr("Could not load displays: ") + *m_loadError);
  else if (showsTiles && m_displays.isEmpty()) m_statusLabel->setText(tr("No displays available."));
  else m_statusLabel->clear();
  m_status->setVisible(!m_statusLabel->text().isEmpty());

  if (showsTiles && !m_displays.isEmpty()) {
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    const quint32 chosen = chosenDisplayID();
    const QColor green = colorblindAdjustedColor(SystemColors::green());
    const int columns = columnCount();
    AppSettings* s = &m_settings;
    for (qsizetype i = 0; i < m_displays.size(); ++i) {
      const ShareableDisplay& display = m_displays.at(i);
      const quint32 id = display.displayID;
      auto* tile = SettingsCardParts::optionButton(allDisplaysAudioDisplayLabel(display), green, id == chosen,
                                                   [this, s, id] { later(this, [s, id] { setAllDisplaysAudioDisplay(id, *s); }); },
                                                   m_grid);
      tile->setObjectName(QStringLiteral("AllDisplaysAudioTile.") + QString::number(id));
      grid->addWidget(tile, int(i / columns), int(i % columns));
      m_tiles << tile;
    }
    OptionGroupKeys::formGroup(m_tiles);
    m_builtColumns = columns;
  }
  m_grid->setVisible(!m_tiles.isEmpty());
  m_footnote->setText(everyFile ? tr("The same audio is attached to every display’s file. Video is still recorded for "
                                     "all connected displays.")
                                : tr("When recording all displays, only one output file includes audio. Choose which "
                                     "display that file is; other files are video-only."));
}

AllDisplaysAudioRecordingTargetSection::AllDisplaysAudioRecordingTargetSection(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("AllDisplaysAudioRecordingTargetSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* panel = new CompactInfoPanel(tr("All-displays audio output"), QStringLiteral("speaker.wave.3"),
                                     colorblindAdjustedColor(SystemColors::green()), nullptr, this);
  panel->contentLayout()->setSpacing(10);
  m_panel = panel;
  m_hint = secondaryText(
      tr("Turn on Record Microphone above to choose how microphone audio is written across your All Displays files."),
      panel);
  m_hint->setObjectName(QStringLiteral("AllDisplaysAudioMicrophoneHint"));
  m_hint->setMinimumHeight(52);
  m_hint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  panel->contentLayout()->addWidget(m_hint);
  column->addWidget(panel);
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::displayMode || id == SettingId::recordingTarget ||
        id == SettingId::recordMicrophone || id == SettingId::appCoreMicrophoneEnabled)
      refresh();
  });
  refresh();
}

void AllDisplaysAudioRecordingTargetSection::refresh() {
  const bool allDisplays = m_settings.isAllDisplaysRecordingMode();
  const bool microphone = m_settings.isMicrophoneEnabledForCurrentEngine();
  setVisible(allDisplays);
  m_hint->setVisible(allDisplays && !microphone);
  if (allDisplays && microphone) {
    if (!m_picker) {
      // Made when first needed and kept: its display list outlives the switching of the modes.
      m_picker = new AllDisplaysAudioTargetPicker(m_settings, m_panel);
      static_cast<CompactInfoPanel*>(m_panel)->contentLayout()->addWidget(m_picker);
    }
    m_picker->show();
  } else if (m_picker) {
    m_picker->hide();
  }
}
