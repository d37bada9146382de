#include "capture_targets/views/picker_view_parts.h"

#include "capture_targets/views/window_picker_look.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/views/themed_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace PickerViewParts {

namespace {

enum CardAreaPage { loadingPage = 0, messagePage = 1, gridPage = 2 };

class PickerNoteBox final : public QWidget {
 public:
  PickerNoteBox(bool warning, QWidget* parent) : QWidget(parent), m_warning(warning) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    const QColor tint = m_warning ? WindowPickerLook::warningTint(this) : WindowPickerLook::secondaryText(this);
    p.fillPath(path, WindowPickerLook::withAlpha(tint, 0.12));
    const QRectF symbol(12, 12, 16, 16);
    if (m_warning) {
      WindowPickerLook::paintWarningSymbol(p, symbol, tint);
    } else if (!(ThemeSymbol::exists(QStringLiteral("eye.slash")) &&
                 ThemeSymbol::paint(p, symbol, QStringLiteral("eye.slash"), 14, tint))) {
      p.setPen(QPen(tint, 1.6));
      p.drawEllipse(symbol.adjusted(1, 4, -1, -4));
      p.drawEllipse(QRectF(symbol.center() - QPointF(2.5, 2.5), QSizeF(5, 5)));
      p.drawLine(symbol.bottomLeft() + QPointF(2, -1), symbol.topRight() + QPointF(-2, 1));
    }
  }

 private:
  bool m_warning;
};

class PickerGridContent final : public QWidget {
 public:
  std::function<void()> onWidthChange;
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (onWidthChange && event->oldSize().width() != event->size().width()) onWidthChange();
  }
};

}  // namespace

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent, bool secondary) {
  auto* made = new QLabel(text, parent);
  made->setTextFormat(Qt::PlainText);
  QFont font = made->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  made->setFont(font);
  made->setProperty("pickerSecondary", secondary);
  return made;
}

GlassyButton* button(const QString& text, QColor tint, QWidget* parent, bool prominent) {
  auto* made = new GlassyButton(text, parent);
  made->setColor(tint);
  made->setProminent(prominent);
  made->setCompact(false);
  made->setFocusPolicy(Qt::NoFocus);
  return made;
}

HeaderButtons headerButtons(QWidget* header, const QString& namePrefix, const QString& confirmTitle, QColor confirmTint) {
  HeaderButtons buttons;
  buttons.refresh = button(QObject::tr("Refresh"), WindowPickerLook::neutralTint(), header);
  buttons.refresh->setObjectName(namePrefix + QStringLiteral("Refresh"));
  buttons.cancel = button(QObject::tr("Cancel"), WindowPickerLook::neutralTint(), header);
  buttons.cancel->setObjectName(namePrefix + QStringLiteral("Cancel"));
  buttons.confirm = button(confirmTitle, confirmTint, header, true);
  buttons.confirm->setObjectName(namePrefix + QStringLiteral("Confirm"));
  return buttons;
}

HeaderRow::HeaderRow(QWidget* parent) : QWidget(parent) {
  m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
  m_box->setContentsMargins(0, 0, 0, 0);
  m_box->setSpacing(12);
  m_lead = new QHBoxLayout;
  m_lead->setSpacing(12);
  m_trail = new QHBoxLayout;
  m_trail->setSpacing(12);
  m_trail->addStretch(1);
  m_box->addLayout(m_lead, 1);
  m_box->addLayout(m_trail);
}

void HeaderRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The lead's own stretch (its last item, added by the caller) and the trail's first stretch
  // take what is left over, so their hints are what each end needs.
  const bool fits = m_lead->sizeHint().width() + m_box->spacing() + m_trail->sizeHint().width() <= width();
  const QBoxLayout::Direction wanted = fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (m_box->direction() == wanted) return;
  m_box->setDirection(wanted);
  m_box->setSpacing(fits ? 12 : 4);
  updateGeometry();
}

QWidget* actionRow(QWidget* parent, QWidget* action) {
  auto* actions = new QWidget(parent);
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  action->setParent(actions);
  row->addWidget(action);
  row->addStretch(1);
  return actions;
}

QWidget* note(QWidget* parent, const QString& text, int pixelSize, bool warning, QWidget* actions) {
  auto* box = new PickerNoteBox(warning, parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12 + 16 + 10, 12, 12, 12);
  column->setSpacing(6);
  auto* line = label(text, pixelSize, QFont::Normal, box, false);
  line->setWordWrap(true);
  column->addWidget(line);
  if (actions) {
    actions->setParent(box);
    column->addWidget(actions);
  }
  auto* wrap = new QWidget(parent);
  auto* wrapLayout = new QVBoxLayout(wrap);
  wrapLayout->setContentsMargins(0, 0, 0, 10);
  wrapLayout->addWidget(box);
  return wrap;
}

CardArea cardArea(QWidget* parent, const QString& loadingText, int loadingPixelSize, int messagePixelSize,
                  std::function<void()> onWidthChange) {
  CardArea area;
  area.stack = new QStackedWidget(parent);
  auto* loading = new QWidget(area.stack);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  auto* spinner = new QProgressBar(loading);
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(160);
  loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
  loadingColumn->addSpacing(12);
  loadingColumn->addWidget(label(loadingText, loadingPixelSize, QFont::Normal, loading, true), 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  area.message = label(QString(), messagePixelSize, QFont::Normal, area.stack, true);
  area.message->setAlignment(Qt::AlignCenter);
  area.message->setWordWrap(true);
  area.message->setContentsMargins(20, 20, 20, 20);
  area.scroll = new QScrollArea(area.stack);
  area.scroll->setFrameShape(QFrame::NoFrame);
  area.scroll->setWidgetResizable(true);
  area.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.scroll->viewport()->setAutoFillBackground(false);
  auto* grid = new PickerGridContent(area.scroll);
  grid->onWidthChange = std::move(onWidthChange);
  area.grid = grid;
  area.scroll->setWidget(area.grid);
  area.stack->addWidget(loading);
  area.stack->addWidget(area.message);
  area.stack->addWidget(area.scroll);
  return area;
}

void CardArea::showLoading() const { stack->setCurrentIndex(loadingPage); }

void CardArea::showMessage(const QString& text) const {
  message->setText(text);
  stack->setCurrentIndex(messagePage);
}

void CardArea::showGrid() const { stack->setCurrentIndex(gridPage); }

QString CardArea::state() const {
  switch (stack->currentIndex()) {
    case loadingPage: return QStringLiteral("loading");
    case gridPage: return QStringLiteral("grid");
    default: return message->text();
  }
}

void paintPanel(QWidget* view) {
  QPainter p(view);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath background;
  background.addRoundedRect(QRectF(view->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
  p.fillPath(background, WindowPickerLook::windowBackground(view));
  const QColor primary = WindowPickerLook::primaryText(view);
  const QColor secondary = WindowPickerLook::secondaryText(view);
  for (QLabel* marked : view->findChildren<QLabel*>()) {
    if (!marked->property("pickerSecondary").isValid()) continue;
    QPalette palette = marked->palette();
    const QColor wanted = marked->property("pickerSecondary").toBool() ? secondary : primary;
    if (palette.color(QPalette::WindowText) == wanted) continue;
    palette.setColor(QPalette::WindowText, wanted);
    marked->setPalette(palette);
  }
}

CardColumns CardColumns::fit(int viewportWidth, int minCard, int maxCard, int spacing) {
  CardColumns c;
  c.spacing = spacing;
  c.width = qMax(minCard, viewportWidth - 2);
  c.columns = qMax(1, (c.width + spacing) / (minCard + spacing));
  c.cardWidth = qMin(maxCard, (c.width - (c.columns - 1) * spacing) / c.columns);
  const int rowWidth = c.columns * c.cardWidth + (c.columns - 1) * spacing;
  c.left = qMax(0, (c.width - rowWidth) / 2);
  return c;
}

QRect CardColumns::cardRect(int index, int top, int cardHeight) const {
  const int column = index % columns;
  const int row = index / columns;
  return QRect(left + column * (cardWidth + spacing), top + row * (cardHeight + spacing), cardWidth, cardHeight);
}

int CardColumns::blockHeight(qsizetype count, int cardHeight) const {
  const int rows = int((count + columns - 1) / columns);
  return rows * cardHeight + qMax(0, rows - 1) * spacing;
}

}  // namespace PickerViewParts
