#include "tools/speech/views/text_to_speech_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/kit/views/toolkit_window_sizing_bridge.h"
#include "ui/kit/views/tools_inspector_group.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "tools/speech/text_to_speech_window_session.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_slider.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace text_to_speech_view_detail {

QColor speechGreen() { return colorblindAdjustedColor(SystemColors::green()); }

// A green capsule with a symbol and a word: "On-device", "Speaking".
class TextToSpeechStatusBadge : public QWidget {
 public:
  TextToSpeechStatusBadge(const QString& symbol, const QString& text, QWidget* parent = nullptr) : QWidget(parent) {
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(5);
    m_symbol = new ToolsSymbolView(symbol, 10);
    m_text = new ToolsLabel(text, ToolsTextStyle::caption, QFont::DemiBold);
    row->addWidget(m_symbol);
    row->addWidget(m_text);
    recolour();
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) recolour();
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = speechGreen();
    fill.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }

 private:
  void recolour() {
    // The word reads on the badge's own tint of green over the window.
    const QuilloraSemanticThemeColors palette = toolsPalette(this);
    const ThemeContext ctx = ThemeEnvironment::context(this);
    QColor tint = speechGreen();
    tint.setAlphaF(0.12f);
    const QColor ground = ThemePaint::composited(palette.background, ctx.dark() ? Qt::black : Qt::white);
    const QColor badge = ThemePaint::composited(tint, ground);
    const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
    const QColor word = ThemePaint::contrastRatio(speechGreen(), badge) >= ratio + 0.1
                            ? speechGreen()
                            : ThemePaint::readableText(speechGreen(), badge, ratio + 0.1);
    m_symbol->setColour(word);
    m_text->setColour(word);
  }
  ToolsSymbolView* m_symbol;
  ToolsLabel* m_text;
};

QString speedText(double multiplier) { return QString::asprintf("%.2fx", multiplier); }

// The voice picker: a field with an edge and a downward chevron, both at 3:1 on the window and
// its panels, so that it shows as a list to open (a flat button's bare text does not). It opens
// as the other drop-downs do, a list in the theme's colours; a desktop may have a hundred voices
// or more, so the list scrolls within the height of the picker's window instead of growing past it.
class VoicePicker : public QComboBox {
 public:
  VoicePicker() {
    setAttribute(Qt::WA_Hover);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setPlaceholderText(QStringLiteral("Voice"));
    ThemedFocusRing::setRadius(this, kRadius);
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    return {kPadding + metrics.horizontalAdvance(shownText()) + kGap + kChevron + kPadding,
            std::max(30, metrics.height() + 12)};
  }
  QSize minimumSizeHint() const override { return {kPadding * 2 + kGap + kChevron + 40, sizeHint().height()}; }
  void showPopup() override {
    // Rows of the list's own height, as many as the window holds below its title, ten at most.
    const int row = std::max(1, view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height() + 4);
    const int room = window() ? window()->height() - 2 * row : 10 * row;
    setMaxVisibleItems(std::clamp(room / row, 3, 10));
    QComboBox::showPopup();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuilloraSemanticThemeColors k = toolsPalette(this);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(toolsReadableGraphic(this, k.border), 1));
    p.setBrush(underMouse() ? QBrush(k.hoverSurface) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(frame, kRadius, kRadius);
    const QRect room = rect().adjusted(kPadding, 0, -(kPadding + kGap + kChevron), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(room, int(Qt::AlignLeft | Qt::AlignVCenter), fontMetrics().elidedText(shownText(), Qt::ElideRight, room.width()));
    const QPointF centre(width() - kPadding - kChevron / 2.0, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-kChevron / 2.0, -kChevron / 4.0));
    chevron.lineTo(centre + QPointF(0, kChevron / 4.0));
    chevron.lineTo(centre + QPointF(kChevron / 2.0, -kChevron / 4.0));
    p.setPen(QPen(toolsReadableGraphic(this, k.textSecondary), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
  }

 private:
  QString shownText() const { return currentIndex() >= 0 ? currentText() : placeholderText(); }
  static constexpr int kPadding = 10, kGap = 8, kChevron = 10;
  static constexpr double kRadius = 6;
};

}  // namespace text_to_speech_view_detail

using namespace text_to_speech_view_detail;

TextToSpeechView::TextToSpeechView(ToolkitScreenReaderPresenter& engine, TextToSpeechWindowSession& session,
                                   AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_session(session), m_settings(settings) {
  setObjectName(QStringLiteral("textToSpeechView"));
  auto* column = new QWidget;
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(20, 20, 20, 20);
  rows->setSpacing(16);

  auto* intro = new ToolsLabel(
      QStringLiteral("Type or paste text below, or use Read Selection for text selected in any window. Voices are "
                     "installed on this computer \u2014 nothing is sent off-device."),
      ToolsTextStyle::subheadline, QFont::Normal, ToolsLabel::Foreground::secondary);
  intro->setWordWrap(true);
  rows->addWidget(intro);

  auto* badges = new QHBoxLayout;
  badges->setSpacing(12);
  auto* onDevice = new TextToSpeechStatusBadge(QStringLiteral("lock.shield"), QStringLiteral("On-device"));
  onDevice->setObjectName(QStringLiteral("onDeviceBadge"));
  m_speakingBadge = new TextToSpeechStatusBadge(QStringLiteral("waveform"), QStringLiteral("Speaking"));
  m_speakingBadge->setObjectName(QStringLiteral("speakingBadge"));
  m_speakingBadge->setVisible(m_engine.isSpeaking());
  badges->addWidget(onDevice);
  badges->addWidget(m_speakingBadge);
  badges->addStretch(1);
  rows->addLayout(badges);

  // Voice and speed, side by side, sharing the width.
  auto* voiceAndSpeed = new ToolsInspectorGroup(QStringLiteral("Voice & Speed"));
  auto* pair = new QWidget;
  auto* pairLayout = new QHBoxLayout(pair);
  pairLayout->setContentsMargins(0, 0, 0, 0);
  pairLayout->setSpacing(16);
  pairLayout->setAlignment(Qt::AlignTop);
  auto* voiceColumn = new QVBoxLayout;
  voiceColumn->setSpacing(10);
  voiceColumn->addWidget(new ToolsLabel(QStringLiteral("Voice"), ToolsTextStyle::caption, QFont::DemiBold,
                                        ToolsLabel::Foreground::secondary));
  m_voiceMenu = new VoicePicker;
  m_voiceMenu->setObjectName(QStringLiteral("voiceMenu"));
  m_voiceMenu->setAccessibleName(QStringLiteral("Voice"));
  connect(m_voiceMenu, &QComboBox::activated, this, [this](int index) {
    if (const QString id = m_voiceMenu->itemData(index).toString(); !id.isEmpty()) m_settings.setScreenReaderVoiceIdentifier(id);
  });
  voiceColumn->addWidget(m_voiceMenu);
  voiceColumn->addStretch(1);
  auto* speedColumn = new QVBoxLayout;
  speedColumn->setSpacing(10);
  speedColumn->addWidget(new ToolsLabel(QStringLiteral("Speed"), ToolsTextStyle::caption, QFont::DemiBold,
                                        ToolsLabel::Foreground::secondary));
  m_speedRow = new QWidget;
  m_speedRow->setAccessibleName(QStringLiteral("Speech speed"));
  auto* speedLayout = new QHBoxLayout(m_speedRow);
  speedLayout->setContentsMargins(0, 0, 0, 0);
  speedLayout->setSpacing(12);
  m_speedSlider = new ThemedSlider(
      {[this] { return m_settings.screenReaderRateMultiplier(); },
       [this](double value) { m_settings.setScreenReaderRateMultiplier(value); }},
      0.5, 2.0, 0.05, speechGreen());
  m_speedSlider->setObjectName(QStringLiteral("speedSlider"));
  m_speedValue = new QLabel;
  m_speedValue->setObjectName(QStringLiteral("speedValue"));
  m_speedValue->setMinimumWidth(44);
  m_speedValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont speedFont = toolsFont(m_speedValue, ToolsTextStyle::caption, QFont::DemiBold);
  speedFont.setStyleHint(QFont::Monospace);
  m_speedValue->setFont(speedFont);
  speedLayout->addWidget(m_speedSlider, 1);
  speedLayout->addWidget(m_speedValue);
  speedColumn->addWidget(m_speedRow);
  speedColumn->addStretch(1);
  pairLayout->addLayout(voiceColumn, 1);
  pairLayout->addLayout(speedColumn, 1);
  voiceAndSpeed->addContent(pair);
  rows->addWidget(voiceAndSpeed);

  auto* script = new ToolsInspectorGroup(QStringLiteral("Script"));
  m_editor = new QPlainTextEdit(m_engine.draftText());
  m_editor->setObjectName(QStringLiteral("scriptEditor"));
  m_editor->setAccessibleName(QStringLiteral("Script text"));
  // A script has no use for tab characters: Tab moves on, as everywhere else in the window.
  m_editor->setTabChangesFocus(true);
  m_editor->setMinimumHeight(140);
  m_editor->setMaximumHeight(280);
  m_editor->setFrameShape(QFrame::NoFrame);
  m_editor->viewport()->setAutoFillBackground(false);
  m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  script->addContent(m_editor);
  rows->addWidget(script);

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(12);
  auto* readSelection = new GlassyButton(QStringLiteral("Read Selection"));
  readSelection->setObjectName(QStringLiteral("readSelectionButton"));
  readSelection->setAccessibleDescription(QStringLiteral("Speaks the text selected in any window."));
  auto* play = new GlassyButton(QStringLiteral("Play"));
  play->setObjectName(QStringLiteral("playButton"));
  play->setAccessibleName(QStringLiteral("Play text in the editor"));
  auto* stop = new GlassyButton(QStringLiteral("Stop"));
  stop->setObjectName(QStringLiteral("stopButton"));
  actionRow->addWidget(readSelection);
  actionRow->addWidget(play);
  actionRow->addWidget(stop);
  actionRow->addStretch(1);
  rows->addWidget(actions);

  auto* moreVoices = new QPushButton(QStringLiteral("Get more voices\u2026"));
  moreVoices->setObjectName(QStringLiteral("moreVoicesButton"));
  moreVoices->setFlat(true);
  moreVoices->setCursor(Qt::PointingHandCursor);
  moreVoices->setFont(toolsFont(moreVoices, ToolsTextStyle::caption));
  moreVoices->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; text-align: left; }"));
  moreVoices->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  m_moreVoices = moreVoices;
  auto* moreRow = new QHBoxLayout;
  moreRow->addWidget(moreVoices);
  moreRow->addStretch(1);
  rows->addLayout(moreRow);
  // Why "Get more voices" opened nothing, said here where it was pressed.
  auto* moreVoicesProblem = new QLabel;
  moreVoicesProblem->setObjectName(QStringLiteral("moreVoicesProblem"));
  moreVoicesProblem->setTextFormat(Qt::PlainText);
  moreVoicesProblem->setWordWrap(true);
  moreVoicesProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  moreVoicesProblem->setFont(toolsFont(moreVoicesProblem, ToolsTextStyle::caption));
  moreVoicesProblem->setVisible(false);
  rows->addWidget(moreVoicesProblem);
  connect(&m_engine, &ToolkitScreenReaderPresenter::moreVoicesProblemChanged, moreVoicesProblem,
          [moreVoicesProblem](const QString& problem) {
            moreVoicesProblem->setText(problem);
            moreVoicesProblem->setVisible(!problem.isEmpty());
          });
  rows->addStretch(1);

  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Text to Speech");
  options.titleFont = toolsFont(this, ToolsTextStyle::title3, QFont::DemiBold);
  options.isPinned = m_session.isWindowPinned();
  options.onPinToggle = [this] { togglePin(); };
  m_chrome = new QuilloraImmersiveWindowChrome(options, column, nullptr, nullptr, m_settings);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_chrome);
  setMinimumSize(520, 420);
  ToolkitWindowSizingBridge::install(this, ToolkitWindowTool::textToSpeech);

  connect(readSelection, &GlassyButton::clicked, this, [this] {
    m_engine.applyVoiceSettings();
    m_engine.speakSelection();
  });
  connect(play, &GlassyButton::clicked, this, [this] {
    m_engine.applyVoiceSettings();
    m_engine.speak(m_engine.draftText());
  });
  connect(stop, &GlassyButton::clicked, this, [this] { m_engine.stop(); });
  connect(moreVoices, &QPushButton::clicked, this, [this] { m_engine.openSpokenContentSettings(); });
  connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_engine.setDraftText(m_editor->toPlainText()); });
  connect(&m_engine, &ToolkitScreenReaderPresenter::draftTextChanged, this, [this](const QString& text) {
    if (m_editor->toPlainText() != text) m_editor->setPlainText(text);
  });
  connect(&m_engine, &ToolkitScreenReaderPresenter::isSpeakingChanged, m_speakingBadge, &QWidget::setVisible);
  connect(&m_engine, &ToolkitScreenReaderPresenter::availableVoicesChanged, this, [this] {
    rebuildVoiceMenu();
    showVoiceAndSpeed();
  });
  connect(&m_session, &TextToSpeechWindowSession::isWindowPinnedChanged, m_chrome->titleBar(),
          &QuilloraImmersiveTitleBar::setPinned);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id != SettingId::screenReaderVoiceIdentifier && id != SettingId::screenReaderRateMultiplier) return;
    showVoiceAndSpeed();
    m_engine.applyVoiceSettings();
  });
  rebuildVoiceMenu();
  showVoiceAndSpeed();
}

QString TextToSpeechView::currentVoiceLabel() const {
  const QString stored = m_settings.screenReaderVoiceIdentifier();
  for (const ScreenReaderVoiceOption& option : m_engine.availableVoices())
    if (option.id == stored) return option.menuLabel();
  return QStringLiteral("Voice");
}

void TextToSpeechView::togglePin() {
  if (!m_session.controller) return;
  m_session.setWindowPinned(!m_session.isWindowPinned());
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void TextToSpeechView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_engine.refreshVoices();
}

void TextToSpeechView::keyPressEvent(QKeyEvent* event) {
  // The editor keeps Return for new lines; everywhere else it plays.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    m_engine.applyVoiceSettings();
    m_engine.speak(m_engine.draftText());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    m_engine.stop();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TextToSpeechView::rebuildVoiceMenu() {
  const QSignalBlocker quiet(m_voiceMenu);
  m_voiceMenu->clear();
  for (const ScreenReaderVoiceOption& option : m_engine.availableVoices()) m_voiceMenu->addItem(option.menuLabel(), option.id);
  m_voiceMenu->setCurrentIndex(m_voiceMenu->findData(m_settings.screenReaderVoiceIdentifier()));
}

void TextToSpeechView::showVoiceAndSpeed() {
  const QString label = currentVoiceLabel();
  {
    const QSignalBlocker quiet(m_voiceMenu);
    m_voiceMenu->setCurrentIndex(m_voiceMenu->findData(m_settings.screenReaderVoiceIdentifier()));
  }
  m_voiceMenu->updateGeometry();
  m_voiceMenu->update();
  m_voiceMenu->setAccessibleDescription(label);
  const QString speed = speedText(m_settings.screenReaderRateMultiplier());
  m_speedValue->setText(speed);
  restyleColours();
  m_speedRow->setAccessibleDescription(speed);
  m_speedSlider->reload();
}

void TextToSpeechView::restyleColours() {
  if (m_restyling) return;
  m_restyling = true;
  // Each colour kept to its hue and made to read on the theme's grounds.
  QPalette speed = m_speedValue->palette();
  speed.setColor(QPalette::WindowText, toolsReadableText(this, speechGreen()));
  m_speedValue->setPalette(speed);
  QPalette voice = m_voiceMenu->palette();
  voice.setColor(QPalette::ButtonText, toolsReadableText(this, toolsPalette(this).textPrimary));
  m_voiceMenu->setPalette(voice);
  if (m_editor) {
    QPalette script = m_editor->palette();
    script.setColor(QPalette::Text, toolsReadableText(this, toolsPalette(this).textPrimary));
    m_editor->setPalette(script);
  }
  if (m_moreVoices) {
    m_moreVoices->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 4px; text-align: left; }")
                                    .arg(toolsReadableText(this, toolsPalette(this).accent).name()));
    m_moreVoices->setMinimumWidth(m_moreVoices->sizeHint().width());
  }
  m_restyling = false;
}

bool TextToSpeechView::event(QEvent* event) {
  const bool restyle = event->type() == QEvent::PaletteChange || event->type() == ThemedRoot::themeChangeEventType();
  const bool handled = QWidget::event(event);
  if (restyle && m_speedValue) restyleColours();
  return handled;
}
