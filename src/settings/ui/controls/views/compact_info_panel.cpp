#include "settings/ui/controls/views/compact_info_panel.h"

#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The header's symbol, tinted with the panel's accent.
class CompactInfoPanelIcon : public QWidget {
 public:
  CompactInfoPanelIcon(const QString& name, const QColor& accent, QWidget* parent)
      : QWidget(parent), m_name(name), m_accent(accent) {
    setFixedSize(18, 18);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    ThemeSymbol::paint(p, rect(), m_name, 14, m_accent);
  }

 private:
  QString m_name;
  QColor m_accent;
};

}  // namespace

CompactInfoPanel::CompactInfoPanel(const QString& title, const QString& icon, const QColor& accent, QWidget* content,
                                   QWidget* parent)
    : QWidget(parent), m_icon(icon), m_accent(accent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(14, 12, 14, 12);
  stack->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  if (!icon.isEmpty() && ThemeSymbol::exists(icon)) header->addWidget(new CompactInfoPanelIcon(icon, accent, this));
  m_title = new QLabel(title, this);
  m_title->setTextFormat(Qt::PlainText);
  QFont titleFont = font();
  titleFont.setPixelSize(14);
  titleFont.setWeight(QFont::DemiBold);
  m_title->setFont(titleFont);
  QPalette titlePalette = m_title->palette();
  titlePalette.setColor(QPalette::WindowText, accent);
  m_title->setPalette(titlePalette);
  header->addWidget(m_title);
  header->addStretch(1);
  stack->addLayout(header);
  m_content = new QVBoxLayout;
  m_content->setContentsMargins(0, 0, 0, 0);
  stack->addLayout(m_content);
  if (content) m_content->addWidget(content);
}

void CompactInfoPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  InformationalCardThemeContext::make(ctx.theme, ctx.scheme).cardBackground(p, rect(), m_accent, 12);
}
