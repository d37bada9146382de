#include "settings_window/guides/views/format_info_popup_view.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/guides/informational_guide_content.h"
#include "settings_window/guides/views/informational_guide_parts.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace InformationalGuideParts;

namespace format_info_popup_detail {

// The block under the cards, on the primary colour at 0.04.
class AvailabilityBlock final : public QWidget {
 public:
  explicit AvailabilityBlock(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor tint = ThemeEnvironment::context(this).d.colors.primaryText;
    tint.setAlphaF(0.04);
    QPainter(this).fillRect(rect(), tint);
  }
};

}  // namespace format_info_popup_detail

FormatInfoPopupView::FormatInfoPopupView(bool showsHeading, std::function<void()> onOpenAvailability, QWidget* parent)
    : QWidget(parent), m_showsHeading(showsHeading), m_onOpenAvailability(std::move(onOpenAvailability)) {
  setObjectName(QStringLiteral("FormatInfoPopupView"));
  QVBoxLayout* column = centredColumn(this, 24, 20, 20, Qt::AlignTop | Qt::AlignLeading);
  if (showsHeading) column->addWidget(heading(QStringLiteral("Screenshot Formats"), this));
  const QList<FormatCardContent> formats = InformationalGuideContent::formatCards();
  QWidget* host = gridHost(int(formats.size()), this, &m_grid);
  for (const FormatCardContent& format : formats) m_grid->addWidget(new FormatCard(format, host));
  column->addWidget(host);

  auto* block = new format_info_popup_detail::AvailabilityBlock(this);
  auto* blockColumn = new QVBoxLayout(block);
  blockColumn->setContentsMargins(28, 16, 28, 16);
  blockColumn->setSpacing(12);
  blockColumn->addWidget(new SettingsText(
      QStringLiteral("See every screenshot capture type and which display mode supports it."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary, block));
  m_button = new GlassyButton(QStringLiteral("Screenshot Availability"), block);
  m_button->setObjectName(QStringLiteral("screenshotAvailabilityButton"));
  m_button->setProminent(true);
  m_button->setAccessibleDescription(
      QStringLiteral("Opens a guide to every screenshot capture type and which display mode supports it."));
  m_button->setColor(ThemeEnvironment::context(this).d.colors.accent);
  connect(m_button, &GlassyButton::clicked, this, [this] {
    if (m_onOpenAvailability) m_onOpenAvailability();
  });
  blockColumn->addWidget(m_button, 0, Qt::AlignLeading);
  column->addWidget(block);
  column->addStretch(1);
}

QList<FormatCard*> FormatInfoPopupView::cards() const {
  QList<FormatCard*> cards;
  for (int i = 0; i < m_grid->count(); ++i)
    if (auto* card = qobject_cast<FormatCard*>(m_grid->itemAt(i)->widget())) cards.append(card);
  return cards;
}

bool FormatInfoPopupView::event(QEvent* event) {
  // The button takes the accent of the theme in force.
  if (m_button && (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish))
    m_button->setColor(ThemeEnvironment::context(this).d.colors.accent);
  return QWidget::event(event);
}
