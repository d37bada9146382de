#include "web/browser/views/browser_launch_picker_view.h"

#include "ui/theme/theme_symbol.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_system_colors.h"
#include "web/browser/views/browser_launch_picker_panel.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_option_card.h"
#include "web/browser/views/launch_picker_panel_surface.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFont launchPickerCaptionFont(QFont font) {
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  return font;
}

void setLaunchPickerTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

QString BrowserLaunchPickerView::headerTitle(BrowserProduct product, const BrowserLaunchPickerPhase& phase) {
  switch (phase.step) {
    case BrowserLaunchPickerPhase::Step::chooseType:
      return product == BrowserProduct::webCapture ? QStringLiteral("Open Web Capture")
                                                   : QStringLiteral("Open Recording Browser");
    case BrowserLaunchPickerPhase::Step::enterURL:
      return QStringLiteral("Enter URL");
    case BrowserLaunchPickerPhase::Step::pickAnotherURL:
      return QStringLiteral("Pick another URL");
  }
  return {};
}

QString BrowserLaunchPickerView::headerSubtitle(const BrowserLaunchPickerPhase& phase) {
  switch (phase.step) {
    case BrowserLaunchPickerPhase::Step::chooseType:
      return QStringLiteral("Choose a tabbed browser workspace or a single-page standalone window.");
    case BrowserLaunchPickerPhase::Step::enterURL:
      return QStringLiteral("Standalone windows have no tabs, bookmarks, or saved session.");
    case BrowserLaunchPickerPhase::Step::pickAnotherURL:
      return QStringLiteral("Opens another standalone window at the URL you enter.");
  }
  return {};
}

BrowserLaunchPickerView::BrowserLaunchPickerView(AppSettings& settings, BrowserProduct product,
                                                 const BrowserLaunchPickerPhase& phase, const QString& urlFieldText,
                                                 const std::optional<QString>& validationMessage,
                                                 BrowserLaunchPickerPanelPinState& pinState, Handlers handlers,
                                                 QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_product(product),
      m_urlFieldText(urlFieldText),
      m_validationMessage(validationMessage),
      m_pinState(pinState),
      m_handlers(std::move(handlers)),
      m_localURLText(urlFieldText),
      m_displayedPhase(phase) {
  setObjectName(QStringLiteral("browserLaunchPickerView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_column = new QWidget;
  auto* column = new QVBoxLayout(m_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  outer->addWidget(new LaunchPickerPanelSurface(m_column, this));
  rebuildPhaseContent();
  rebuildFooter();
}

QString BrowserLaunchPickerView::headerTitle() const { return headerTitle(m_product, m_displayedPhase); }
QString BrowserLaunchPickerView::headerSubtitle() const { return headerSubtitle(m_displayedPhase); }

void BrowserLaunchPickerView::setPhase(const BrowserLaunchPickerPhase& phase) { transition(phase); }

void BrowserLaunchPickerView::fadePhaseContent(bool visible) {
  m_phaseVisible = visible;
  if (!m_opacity) return;
  auto* animation = new QPropertyAnimation(m_opacity, "opacity", m_opacity);
  animation->setDuration(kFadeMs);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setStartValue(m_opacity->opacity());
  animation->setEndValue(visible ? 1.0 : 0.0);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BrowserLaunchPickerView::transition(const BrowserLaunchPickerPhase& target) {
  fadePhaseContent(false);
  // Each trigger schedules its own switch; equal delays keep them in order, so the last wins.
  QTimer::singleShot(kFadeMs, this, [this, target] {
    m_displayedPhase = target;
    if (target.step == BrowserLaunchPickerPhase::Step::enterURL && m_localURLText.isEmpty())
      m_localURLText = m_urlFieldText;
    rebuildPhaseContent();
    rebuildFooter();
    if (m_opacity) m_opacity->setOpacity(0.0);
    fadePhaseContent(true);
  });
}

void BrowserLaunchPickerView::rebuildPhaseContent() {
  if (m_phaseContent) {
    m_phaseContent->hide();
    m_phaseContent->deleteLater();
  }
  m_tabbedCard = m_standaloneCard = nullptr;
  m_addressField = nullptr;
  m_validationLabel = nullptr;

  auto* content = new QWidget(m_column);
  m_phaseContent = content;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_header = new LaunchPickerHeader(m_settings, headerTitle(), headerSubtitle(), m_pinState, [this] {
    if (m_handlers.onTogglePin) m_handlers.onTogglePin();
  });
  layout->addWidget(m_header);

  const QColor secondary = ThemeSystemColors::secondary(ThemeSystemColors::schemeOf(palette()));
  if (m_displayedPhase.step == BrowserLaunchPickerPhase::Step::chooseType) {
    layout->addSpacing(16);
    const bool capture = m_product == BrowserProduct::webCapture;
    m_tabbedCard = new LaunchPickerOptionCard(
        capture ? QStringLiteral("Tabbed Web Capture") : QStringLiteral("Tabbed Recording Browser"),
        QStringLiteral("Multiple tabs, session restore, and bookmarks."),
        // Until the icon set has the stacked squares, the stacked rectangles stand in.
        ThemeSymbol::exists(QStringLiteral("square.on.square")) ? QStringLiteral("square.on.square")
                                                                : QStringLiteral("rectangle.on.rectangle"));
    m_standaloneCard = new LaunchPickerOptionCard(
        capture ? QStringLiteral("Standalone Web Capture") : QStringLiteral("Standalone Recording"),
        QStringLiteral("One page per window — quick capture or recording."), QStringLiteral("macwindow"));
    m_tabbedCard->setObjectName(QStringLiteral("launchPickerTabbedCard"));
    m_standaloneCard->setObjectName(QStringLiteral("launchPickerStandaloneCard"));
    connect(m_tabbedCard, &QAbstractButton::clicked, this, [this] {
      if (m_handlers.onSelectKind) m_handlers.onSelectKind(BrowserWindowKind::tabbed);
    });
    connect(m_standaloneCard, &QAbstractButton::clicked, this,
            [this] { transition(BrowserLaunchPickerPhase::enterURL(BrowserWindowKind::standalone)); });
    layout->addWidget(m_tabbedCard);
    layout->addSpacing(12);
    layout->addWidget(m_standaloneCard);
    layout->addStretch(1);
  } else {
    layout->addSpacing(32);
    layout->addStretch(1);
    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    auto* caption = new QLabel(QStringLiteral("Website address"));
    caption->setFont(launchPickerCaptionFont(caption->font()));
    setLaunchPickerTextColour(caption, secondary);
    section->addWidget(caption);
    m_addressField = new QLineEdit(m_localURLText);
    m_addressField->setObjectName(QStringLiteral("launchPickerAddressField"));
    m_addressField->setPlaceholderText(QStringLiteral("https://example.com"));
    m_addressField->setClearButtonEnabled(false);
    connect(m_addressField, &QLineEdit::textChanged, this, [this](const QString& text) { m_localURLText = text; });
    section->addWidget(m_addressField);
    if (m_validationMessage && !m_validationMessage->isEmpty()) {
      m_validationLabel = new QLabel(*m_validationMessage);
      m_validationLabel->setObjectName(QStringLiteral("launchPickerValidationMessage"));
      m_validationLabel->setTextFormat(Qt::PlainText);
      m_validationLabel->setWordWrap(true);
      m_validationLabel->setFont(launchPickerCaptionFont(m_validationLabel->font()));
      setLaunchPickerTextColour(m_validationLabel, colorblindAdjustedColor(SystemColors::red()));
      section->addWidget(m_validationLabel);
    }
    layout->addLayout(section);
    layout->addSpacing(32);
    layout->addStretch(1);
    m_addressField->setFocus();
  }

  m_opacity = new QGraphicsOpacityEffect(content);
  m_opacity->setOpacity(m_phaseVisible ? 1.0 : 0.0);
  content->setGraphicsEffect(m_opacity);
  static_cast<QVBoxLayout*>(m_column->layout())->insertWidget(0, content, 1);
  content->show();
  if (m_addressField) m_addressField->setFocus();
}

void BrowserLaunchPickerView::rebuildFooter() {
  if (m_footer) {
    m_footer->hide();
    m_footer->deleteLater();
  }
  m_backButton = m_primaryButton = nullptr;
  m_footer = new QWidget(m_column);
  auto* row = new QHBoxLayout(m_footer);
  row->setContentsMargins(0, 0, 0, 0);
  if (m_displayedPhase.step == BrowserLaunchPickerPhase::Step::enterURL) {
    m_backButton = new QPushButton(QStringLiteral("Back"));
    m_backButton->setAutoDefault(false);
    connect(m_backButton, &QPushButton::clicked, this, [this] { transition(BrowserLaunchPickerPhase::chooseType()); });
    row->addWidget(m_backButton);
  }
  row->addStretch(1);
  m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
  m_cancelButton->setAutoDefault(false);
  connect(m_cancelButton, &QPushButton::clicked, this, [this] {
    if (m_handlers.onCancel) m_handlers.onCancel();
  });
  row->addWidget(m_cancelButton);
  if (m_displayedPhase.isAddressStep()) {
    const bool another = m_displayedPhase.step == BrowserLaunchPickerPhase::Step::pickAnotherURL;
    m_primaryButton = new QPushButton(another ? QStringLiteral("Go") : QStringLiteral("Done"));
    m_primaryButton->setDefault(true);
    m_primaryButton->setAutoDefault(false);
    connect(m_primaryButton, &QPushButton::clicked, this, &BrowserLaunchPickerView::submit);
    row->addWidget(m_primaryButton);
  }
  m_column->layout()->addWidget(m_footer);
  m_footer->show();
}

void BrowserLaunchPickerView::submit() {
  if (!m_displayedPhase.isAddressStep()) return;
  if (m_handlers.onSubmitURL) m_handlers.onSubmitURL(m_localURLText);
}

void BrowserLaunchPickerView::keyPressEvent(QKeyEvent* event) {
  // The address field lets Return pass on to here, so Return in it and on the buttons is one path.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      submit();
      event->accept();
      return;
    case Qt::Key_Escape:
      if (m_handlers.onCancel) m_handlers.onCancel();
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}
