#include "recording_windows/appcore/views/app_core_audio_mode_selector.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording_windows/appcore/app_core_audio_mode_selection.h"
#include "recording_windows/appcore/app_core_audio_settings_lock.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

AppCoreAudioModeBadge::AppCoreAudioModeBadge(const QString& text, QWidget* parent) : QWidget(parent), m_label(text) {
  QFont font = this->font();
  font.setPointSizeF(std::max(8.0, font.pointSizeF() - 2));
  font.setWeight(QFont::DemiBold);
  setFont(font);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppCoreAudioModeBadge::setColors(const QColor& text, const QColor& fill) {
  m_text = text;
  m_fill = fill;
  update();
}

QSize AppCoreAudioModeBadge::sizeHint() const {
  return {fontMetrics().horizontalAdvance(m_label) + 16, fontMetrics().height() + 8};
}

void AppCoreAudioModeBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_fill);
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.setPen(m_text);
  p.drawText(rect(), Qt::AlignCenter, m_label);
}

AppCoreAudioModeSelector::AppCoreAudioModeSelector(AppSettings& settings, std::function<bool()> isLocked, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_isLocked(std::move(isLocked)) {
  if (!m_isLocked) {
    RecordingManager& manager = RecordingManager::shared();
    m_isLocked = [&manager] { return isAppCoreAudioSettingsLocked(manager.isRecording(), manager.mobilityCoreState()); };
    connect(&manager, &RecordingManager::stateChanged, this, &AppCoreAudioModeSelector::refresh);
    connect(&manager, &RecordingManager::isRecordingChanged, this, &AppCoreAudioModeSelector::refresh);
  }
  auto* stack = new QVBoxLayout(this);
  stack->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("App Audio Mode"), this);
  QFont headline = heading->font();
  headline.setBold(true);
  heading->setFont(headline);
  stack->addWidget(heading);
  auto* options = new QHBoxLayout;
  options->setSpacing(12);
  const std::vector<AppCoreAudioModeOption>& all = appCoreAudioModeOptions();
  for (size_t i = 0; i < all.size(); ++i) {
    const AppCoreAudioModeOption& option = all[i];
    auto* button = new SelectableOptionButton(QString(), this);
    button->setCornerRadius(12);
    button->setCompact(false);
    button->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
    button->setShowsAccentFill(true);
    button->setAccessibleName(option.accessibilityLabel());
    auto* label = new QVBoxLayout(button);
    label->setContentsMargins(12, 12, 12, 12);
    label->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(option.title, button);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* badge = new AppCoreAudioModeBadge(option.badge, button);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addSpacing(4);
    titleRow->addWidget(badge);
    label->addLayout(titleRow);
    auto* subtitle = new QLabel(option.subtitle, button);
    subtitle->setWordWrap(true);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(subtitle);
    button->setMinimumHeight(label->sizeHint().height());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(button, &QAbstractButton::clicked, this, [this, i] { choose(int(i)); });
    options->addWidget(button, 1, Qt::AlignTop);
    m_buttons.push_back(button);
    m_badges.push_back(badge);
    m_subtitles.push_back(subtitle);
  }
  OptionGroupKeys::formGroup(QList<SelectableOptionButton*>(m_buttons.cbegin(), m_buttons.cend()));
  stack->addLayout(options);
  m_lockLine = new QLabel(QStringLiteral("🔒 Audio mode selection is locked while recording."), this);
  stack->addWidget(m_lockLine);
  m_opacity = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(m_opacity);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::appCoreAudioCaptureMode || id == SettingId::uiTheme) refresh();
  });
  refresh();
}

bool AppCoreAudioModeSelector::isLocked() const { return m_isLocked && m_isLocked(); }
double AppCoreAudioModeSelector::opacity() const { return m_opacity->opacity(); }

void AppCoreAudioModeSelector::choose(int index) {
  const std::vector<AppCoreAudioModeOption>& all = appCoreAudioModeOptions();
  if (index < 0 || size_t(index) >= all.size()) return;
  chooseAppCoreAudioMode(m_settings, isLocked(), all[size_t(index)].mode);
  refresh();
}

void AppCoreAudioModeSelector::refresh() {
  const bool locked = isLocked();
  const ThemedRoot* root = ThemedRoot::of(this);
  const QuilloraUITheme theme = root ? root->theme() : m_settings.uiThemeCase();
  const ColorScheme scheme = root ? root->colorScheme() : ThemeSystemColors::systemScheme();
  const QuilloraUIThemeChromeProfile profile = QuilloraUIThemes::definition(theme, scheme).chromeProfile;
  const AppCoreAudioCaptureMode current = m_settings.appCoreAudioCaptureModeCase();
  const std::vector<AppCoreAudioModeOption>& all = appCoreAudioModeOptions();
  for (size_t i = 0; i < all.size(); ++i) {
    const bool selected = all[i].mode == current;
    const QColor accent = colorblindAdjustedColor(all[i].accent);
    m_buttons[i]->setSelected(selected);
    m_buttons[i]->setAccentColor(accent);
    const AppCoreAudioModeBadgeColors colours = appCoreAudioModeBadgeColors(all[i].badge, selected, accent, profile, scheme);
    m_badges[i]->setColors(colours.text, colours.fill);
    QPalette palette = m_subtitles[i]->palette();
    palette.setColor(QPalette::WindowText, selected && scheme == ColorScheme::dark ? QColor(255, 255, 255, 235)
                                                                                  : ThemeSystemColors::secondary(scheme));
    m_subtitles[i]->setPalette(palette);
  }
  m_lockLine->setVisible(locked);
  for (SelectableOptionButton* button : m_buttons) button->setEnabled(!locked);
  m_opacity->setOpacity(locked ? 0.75 : 1.0);
}

bool AppCoreAudioModeSelector::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) refresh();
  return QWidget::event(event);
}
