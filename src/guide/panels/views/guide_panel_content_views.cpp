#include "guide/panels/views/guide_panel_content_views.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide/panels/guide_panel_contents.h"
#include "guide/panels/views/guide_explanation_card.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings_window/guides/views/format_info_popup_view.h"
#include "ui/theme/theme_symbol.h"
#include "web/browser/views/launch_picker_option_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace guide_panel_views_detail {

using GuidePanelContents::EngineComparisonSection;

QWidget* column(int spacing, QWidget* parent = nullptr) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return widget;
}

QVBoxLayout* columnOf(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setObjectName(QStringLiteral("GuidePanelDivider"));
  return line;
}

QLabel* text(const QString& value, bool headline, bool secondary, QWidget* parent = nullptr) {
  auto* label = new QLabel(value, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  if (headline) font.setWeight(QFont::DemiBold);
  else font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  if (headline) label->setAccessibleDescription(QStringLiteral("Header"));
  return label;
}

// A vertical stack, leading, 20 apart, with 4 below: the middle of the card panels.
QWidget* cardPage(const QList<QWidget*>& parts) {
  QWidget* page = column(20);
  columnOf(page)->setContentsMargins(0, 0, 0, 4);
  for (QWidget* part : parts) columnOf(page)->addWidget(part);
  columnOf(page)->addStretch(1);
  return page;
}

// A symbol drawn in a fixed-width column (the engine headers).
class GuidePanelSymbol : public QWidget {
 public:
  GuidePanelSymbol(const QString& name, const QColor& colour, int width, QWidget* parent = nullptr)
      : QWidget(parent), m_name(name), m_colour(colour) {
    setFixedSize(width, width);
    setObjectName(QStringLiteral("GuidePanelSymbol"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(painter, QRectF(rect()), m_name, width() * 0.7, m_colour);
  }

 private:
  QString m_name;
  QColor m_colour;
};

QWidget* engineSection(int position, const EngineComparisonSection& section) {
  QWidget* outer = column(0);
  outer->setObjectName(QStringLiteral("EngineComparisonSection_") + section.id);
  if (position > 0) {
    columnOf(outer)->addSpacing(20);
    columnOf(outer)->addWidget(divider());
    columnOf(outer)->addSpacing(20);
  }
  QWidget* inner = column(10, outer);
  auto* header = new QWidget(inner);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(8);
  headerRow->addWidget(new GuidePanelSymbol(section.systemImage, colorblindAdjustedColor(SystemColors::blue()), 28),
                       0, Qt::AlignTop);
  QWidget* names = column(2, header);
  columnOf(names)->addWidget(text(section.name, true, false));
  columnOf(names)->addWidget(text(section.subtitle, false, true));
  headerRow->addWidget(names, 1);
  columnOf(inner)->addWidget(header);
  auto* ratings = new QWidget(inner);
  auto* ratingsRow = new QHBoxLayout(ratings);
  ratingsRow->setContentsMargins(0, 0, 0, 0);
  ratingsRow->setSpacing(16);
  ratingsRow->addWidget(text(QObject::tr("Performance: %1").arg(section.performance), false, true));
  ratingsRow->addWidget(text(QObject::tr("Complexity: %1").arg(section.complexity), false, true));
  ratingsRow->addStretch(1);
  columnOf(inner)->addWidget(ratings);
  QWidget* cards = column(12, inner);
  for (const GuidePanelContents::EngineComparisonGroup& group : section.groups)
    columnOf(cards)->addWidget(
        new EngineComparisonGuideCard(group.title, GuidePanelContents::engineComparisonDetail(group), group.systemImage));
  columnOf(inner)->addWidget(cards);
  columnOf(outer)->addWidget(inner);
  return outer;
}

QWidget* engineComparisonMiddle() {
  QWidget* page = column(0);
  columnOf(page)->setContentsMargins(0, 0, 0, 4);
  const QList<EngineComparisonSection> sections = GuidePanelContents::engineComparisonSections();
  for (int i = 0; i < sections.size(); ++i) columnOf(page)->addWidget(engineSection(i, sections[i]));
  columnOf(page)->addStretch(1);
  return page;
}

// A headed section of the display-quality guide: heading, caption, and a column for its cards.
QWidget* captionedSection(const QString& heading, const QString& caption, const QString& cardsName) {
  QWidget* section = column(8);
  columnOf(section)->addWidget(text(heading, true, false));
  columnOf(section)->addWidget(text(caption, false, true));
  QWidget* cards = column(12, section);
  cards->setObjectName(cardsName);
  columnOf(section)->addWidget(cards);
  return section;
}

QWidget* displayQualityMiddle(DisplayQualityGuideMode mode) {
  return cardPage({captionedSection(QStringLiteral("Recording Methods"), GuidePanelContents::recordingMethodsCaption(mode),
                                    QStringLiteral("DisplayQualityMethodCards")),
                   divider(),
                   captionedSection(QStringLiteral("Quality Settings"), GuidePanelContents::qualitySettingsCaption(),
                                    QStringLiteral("DisplayQualityQualityCards"))});
}

QWidget* chooserMiddle(const std::function<void(DisplayQualityGuideMode)>& onSelect) {
  QWidget* stack = column(12);
  struct Option {
    DisplayQualityGuideMode mode;
    QString title;
    QString detail;
    QString symbol;
  };
  const QList<Option> options{
      {DisplayQualityGuideMode::single, QStringLiteral("Single Display"),
       QStringLiteral("One screen \u2014 main display, window, and region recording."), QStringLiteral("display")},
      {DisplayQualityGuideMode::multi, QStringLiteral("Multi-Display"),
       QStringLiteral("Several screens \u2014 adds Focus, Active, and All Displays recording."),
       QStringLiteral("display.2")}};
  for (const Option& option : options) {
    auto* card = new LaunchPickerOptionCard(option.title, option.detail, option.symbol, stack);
    card->setObjectName(QStringLiteral("DisplayQualityOption_") + DisplayQualityGuideContent::rawValue(option.mode));
    const DisplayQualityGuideMode mode = option.mode;
    QObject::connect(card, &QAbstractButton::clicked, card, [onSelect, mode] {
      if (onSelect) onSelect(mode);
    });
    columnOf(stack)->addWidget(card);
  }
  return stack;
}

QList<GuideExplanationCard*> cardsIn(const QWidget* host) {
  return host ? host->findChildren<GuideExplanationCard*>() : QList<GuideExplanationCard*>();
}

}  // namespace guide_panel_views_detail

using namespace guide_panel_views_detail;

QList<GuideExplanationCard*> guidePanelCards(const QWidget* view) { return cardsIn(view); }

ColorVisionGuideView::ColorVisionGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                           MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                                           QWidget* parent)
    : GuidePanelView(settings, {QStringLiteral("Color Vision"), QStringLiteral("What each mode does"), 16, 12, true},
                     pinState, magnifierSession,
                     cardPage({GuideExplanationCards::group(QStringLiteral("Modes"),
                                                            GuidePanelContents::colorVisionModeExplanations()),
                               divider(),
                               GuideExplanationCards::group(QStringLiteral("Interface themes"),
                                                            GuidePanelContents::colorVisionThemeExplanations()),
                               divider(),
                               GuideExplanationCards::group(QStringLiteral("What changes"),
                                                            GuidePanelContents::colorVisionChangeExplanations())}),
                     std::move(actions.onTogglePin), std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("ColorVisionGuideView"));
}

DisplayQualityGuideChooserView::DisplayQualityGuideChooserView(AppSettings& settings,
                                                               BrowserLaunchPickerPanelPinState& pinState,
                                                               MiniMagnifierSession& magnifierSession,
                                                               std::function<void(DisplayQualityGuideMode)> onSelect,
                                                               GuidePanelActions actions, QWidget* parent)
    : GuidePanelView(settings,
                     {QStringLiteral("Display and Quality Guide"),
                      QStringLiteral("Which display type are you running? Each guide lists the recording methods "
                                     "available in that mode."),
                      16, 0, false},
                     pinState, magnifierSession, chooserMiddle(onSelect), std::move(actions.onTogglePin),
                     std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("DisplayQualityGuideChooserView"));
  m_cards = middle()->findChildren<LaunchPickerOptionCard*>();
}

DisplayQualityGuideView::DisplayQualityGuideView(AppSettings& settings, DisplayQualityGuideMode mode,
                                                 BrowserLaunchPickerPanelPinState& pinState,
                                                 MiniMagnifierSession& magnifierSession, std::function<void()> onBack,
                                                 GuidePanelActions actions, QWidget* parent)
    : GuidePanelView(settings, {QStringLiteral("Display & quality"), GuidePanelContents::displayModeName(mode), 12, 12, true},
                     pinState, magnifierSession, displayQualityMiddle(mode), std::move(actions.onTogglePin),
                     std::move(actions.onCancel), parent),
      m_settings(settings),
      m_mode(mode) {
  setObjectName(QStringLiteral("DisplayQualityGuideView"));
  m_methods = middle()->findChild<QWidget*>(QStringLiteral("DisplayQualityMethodCards"));
  m_quality = middle()->findChild<QWidget*>(QStringLiteral("DisplayQualityQualityCards"));
  m_back = new QPushButton(tr("Back"), this);
  m_back->setObjectName(QStringLiteral("GuidePanelBack"));
  auto back = std::make_shared<std::function<void()>>(std::move(onBack));
  connect(m_back, &QPushButton::clicked, this, [back] {
    if (*back) (*back)();
  });
  addFooterLeadingWidget(m_back);
  rebuild();
  // The methods follow the engine, the AppCore audio mode and web recording's network access
  // while the guide is open.
  connect(&settings, &AppSettings::settingChanged, this, [this] { rebuild(); });
}

void DisplayQualityGuideView::rebuild() {
  GuidePanelContents::DisplayQualityInputs inputs;
  inputs.recordingEngine = m_settings.recordingEngine();
  inputs.webRecordingNetworkEnabled = m_settings.webRecordingNetworkEnabled();
  inputs.appCoreOptionActive = m_settings.isAppCoreOptionActive();
  const auto refill = [](QWidget* host, const QList<GuideExplanation>& records) {
    if (!host) return;
    for (GuideExplanationCard* card : host->findChildren<GuideExplanationCard*>(QString(), Qt::FindDirectChildrenOnly)) {
      card->hide();
      card->deleteLater();
      card->setParent(nullptr);
    }
    for (const GuideExplanation& record : records) columnOf(host)->addWidget(new DisplayQualityGuideCard(record, host));
  };
  refill(m_methods, GuidePanelContents::recordingMethodCards(m_mode, inputs));
  refill(m_quality, GuidePanelContents::qualityCards(GuidePanelContents::connectedFourKDisplay()));
}

QList<GuideExplanationCard*> DisplayQualityGuideView::methodCards() const { return cardsIn(m_methods); }
QList<GuideExplanationCard*> DisplayQualityGuideView::qualityCards() const { return cardsIn(m_quality); }

EngineComparisonGuideView::EngineComparisonGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                                     MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                                                     QWidget* parent)
    : GuidePanelView(settings,
                     {QStringLiteral("Engine comparison"),
                      QStringLiteral("How MobilityCore, AppCore, and CameraCore compare."), 12, 12, true},
                     pinState, magnifierSession, engineComparisonMiddle(), std::move(actions.onTogglePin),
                     std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("EngineComparisonGuideView"));
}

InterfaceThemeGuideView::InterfaceThemeGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                                 MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                                                 QWidget* parent)
    : GuidePanelView(settings, {QStringLiteral("Interface Theme"), QStringLiteral("What each theme choice means"), 16, 12, true},
                     pinState, magnifierSession,
                     cardPage({GuideExplanationCards::group(QStringLiteral("Appearance options"),
                                                            GuidePanelContents::interfaceThemeAppearanceOptions()),
                               divider(),
                               GuideExplanationCards::group(QStringLiteral("Interface themes"),
                                                            GuidePanelContents::interfaceThemeExplanations())}),
                     std::move(actions.onTogglePin), std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("InterfaceThemeGuideView"));
}

RecordingFormatGuideView::RecordingFormatGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                                   MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                                                   QWidget* parent)
    : GuidePanelView(settings, {QStringLiteral("Recording Format"), QStringLiteral("What each format choice means"), 16, 12, true},
                     pinState, magnifierSession,
                     cardPage({GuideExplanationCards::group(QStringLiteral("Containers"),
                                                            GuidePanelContents::recordingFormatContainers()),
                               divider(),
                               GuideExplanationCards::group(QStringLiteral("Codecs"),
                                                            GuidePanelContents::recordingFormatCodecs())}),
                     std::move(actions.onTogglePin), std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("RecordingFormatGuideView"));
}

StartBehaviorGuideView::StartBehaviorGuideView(AppSettings& settings, const QString& recordingEngine,
                                               BrowserLaunchPickerPanelPinState& pinState,
                                               MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                                               QWidget* parent)
    : GuidePanelView(settings,
                     {QStringLiteral("Start behavior"), GuidePanelContents::startBehaviorSubtitle(recordingEngine), 16, 0,
                      false},
                     pinState, magnifierSession,
                     GuideExplanationCards::stack(GuidePanelContents::startBehaviorExplanations(recordingEngine)),
                     std::move(actions.onTogglePin), std::move(actions.onCancel), parent),
      m_recordingEngine(recordingEngine) {
  setObjectName(QStringLiteral("StartBehaviorGuideView"));
}

ScreenshotFormatGuideView::ScreenshotFormatGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                                     MiniMagnifierSession& magnifierSession,
                                                     std::function<void()> onOpenAvailability, GuidePanelActions actions,
                                                     QWidget* parent)
    : GuidePanelView(settings, {QStringLiteral("Screenshot Formats"), QStringLiteral("What each file type means"), 16, 12, true},
                     pinState, magnifierSession, new FormatInfoPopupView(false, std::move(onOpenAvailability)),
                     std::move(actions.onTogglePin), std::move(actions.onCancel), parent) {
  setObjectName(QStringLiteral("ScreenshotFormatGuideView"));
}
