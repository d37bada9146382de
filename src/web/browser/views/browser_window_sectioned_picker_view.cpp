#include "web/browser/views/browser_window_sectioned_picker_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "web/browser/views/launch_picker_header.h"
#include "web/browser/views/launch_picker_panel_surface.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPickerCardInset = 10;
constexpr int kPickerCardSpacing = 8;
constexpr int kPickerMarkSize = 14;

QFont cardTitleFont(QFont font) {
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1));
  font.setWeight(QFont::DemiBold);
  return font;
}

QFont cardSubtitleFont(QFont font) {
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  return font;
}

// The subtitle broken into at most two lines, the second elided when more text follows.
QStringList subtitleLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  if (first.isValid()) {
    first.setLineWidth(width);
    lines << text.mid(first.textStart(), first.textLength()).trimmed();
    const QString rest = text.mid(first.textStart() + first.textLength()).trimmed();
    if (!rest.isEmpty()) lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
  }
  layout.endLayout();
  return lines;
}

int thumbnailHeight(int innerWidth) {
  return static_cast<int>(std::lround(innerWidth / BrowserWindowPickerCard::kThumbnailAspect));
}

}  // namespace

BrowserWindowPickerCard::BrowserWindowPickerCard(const BrowserWindowFrontPickerItem& item, QWidget* parent)
    : QAbstractButton(parent), m_item(item) {
  setObjectName(QStringLiteral("browserWindowPickerCard"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(item.title + QStringLiteral(", ") + item.subtitle);
  setText(item.title);
}

void BrowserWindowPickerCard::setThumbnail(const QImage& image) {
  m_thumbnail = image;
  update();
}

int BrowserWindowPickerCard::heightForWidth(int width) const {
  const int inner = std::max(20, width - 2 * kPickerCardInset);
  const QFontMetrics title(cardTitleFont(font()));
  const QFontMetrics caption(cardSubtitleFont(font()));
  const int lines = std::max<int>(1, subtitleLines(m_item.subtitle, cardSubtitleFont(font()), inner).size());
  return 2 * kPickerCardInset + thumbnailHeight(inner) + kPickerCardSpacing + std::max(title.height(), kPickerMarkSize) + kPickerCardSpacing +
         lines * caption.lineSpacing();
}

QSize BrowserWindowPickerCard::sizeHint() const {
  return {BrowserWindowPickerGrid::kMinimumColumnWidth, heightForWidth(BrowserWindowPickerGrid::kMinimumColumnWidth)};
}

void BrowserWindowPickerCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  const QColor secondary = ThemeSystemColors::secondary(scheme);
  paintLaunchPickerCardBackground(painter, *this);

  const QRect inner = rect().adjusted(kPickerCardInset, kPickerCardInset, -kPickerCardInset, -kPickerCardInset);
  const QRectF box(inner.left(), inner.top(), inner.width(), thumbnailHeight(inner.width()));
  QColor boxFill = secondary;
  boxFill.setAlphaF(0.12);
  QPainterPath boxPath;
  boxPath.addRoundedRect(box, 8, 8);
  painter.fillPath(boxPath, boxFill);
  if (!m_thumbnail.isNull()) {
    painter.save();
    painter.setClipPath(boxPath);
    const QSizeF filled = QSizeF(m_thumbnail.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - filled.width() / 2, box.center().y() - filled.height() / 2,
                        filled.width(), filled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_thumbnail);
    painter.restore();
  } else {
    QColor symbol = secondary;
    symbol.setAlphaF(0.6);
    ThemeSymbol::paint(painter, box, QStringLiteral("macwindow"), 26, symbol);
  }

  const QFont titleFont = cardTitleFont(font());
  const QFontMetrics titleMetrics(titleFont);
  const int rowTop = static_cast<int>(box.bottom()) + kPickerCardSpacing;
  const int rowHeight = std::max(titleMetrics.height(), kPickerMarkSize);
  int marksLeft = inner.right() + 1;
  const auto paintMark = [&](const QString& symbol, const QColor& colour) {
    marksLeft -= kPickerMarkSize;
    ThemeSymbol::paint(painter, QRectF(marksLeft, rowTop + (rowHeight - kPickerMarkSize) / 2.0, kPickerMarkSize, kPickerMarkSize),
                       symbol, 11, colour);
    marksLeft -= 6;
  };
  if (m_item.hasMicrophoneAudio) paintMark(QStringLiteral("mic.fill"), colorblindAdjustedColor(SystemColors::blue()));
  if (m_item.isRecording)
    paintMark(QStringLiteral("record.circle.fill"), colorblindAdjustedColor(SystemColors::red()));
  painter.setFont(titleFont);
  painter.setPen(ThemeSystemColors::primary(scheme));
  const int titleWidth = std::max(0, marksLeft - inner.left());
  painter.drawText(QRect(inner.left(), rowTop, titleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(m_item.title, Qt::ElideRight, titleWidth));

  const QFont captionFont = cardSubtitleFont(font());
  const QFontMetrics caption(captionFont);
  painter.setFont(captionFont);
  painter.setPen(secondary);
  int y = rowTop + rowHeight + kPickerCardSpacing;
  for (const QString& line : subtitleLines(m_item.subtitle, captionFont, inner.width())) {
    painter.drawText(QRect(inner.left(), y, inner.width(), caption.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += caption.lineSpacing();
  }
}

BrowserWindowPickerGrid::BrowserWindowPickerGrid(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BrowserWindowPickerGrid::addCard(BrowserWindowPickerCard* card) {
  card->setParent(this);
  m_cards << card;
  arrange();
  updateGeometry();
}

int BrowserWindowPickerGrid::columnCount(int width) {
  return std::max(1, (width + kSpacing) / (kMinimumColumnWidth + kSpacing));
}

int BrowserWindowPickerGrid::columnWidth(int width) {
  const int columns = columnCount(width);
  const int fitted = (width - (columns - 1) * kSpacing) / columns;
  return std::clamp(fitted, kMinimumColumnWidth, kMaximumColumnWidth);
}

int BrowserWindowPickerGrid::heightForWidth(int width) const {
  if (m_cards.isEmpty()) return 0;
  const int columns = columnCount(width);
  const int cardWidth = columnWidth(width);
  int height = 0;
  for (qsizetype row = 0; row * columns < m_cards.size(); ++row) {
    int rowHeight = 0;
    for (qsizetype i = row * columns; i < std::min<qsizetype>(m_cards.size(), (row + 1) * columns); ++i)
      rowHeight = std::max(rowHeight, m_cards.at(i)->heightForWidth(cardWidth));
    height += (row > 0 ? kSpacing : 0) + rowHeight;
  }
  return height;
}

QSize BrowserWindowPickerGrid::sizeHint() const {
  const int width = kMinimumColumnWidth * 2 + kSpacing;
  return {width, heightForWidth(width)};
}

QSize BrowserWindowPickerGrid::minimumSizeHint() const {
  return {kMinimumColumnWidth, heightForWidth(kMinimumColumnWidth)};
}

void BrowserWindowPickerGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void BrowserWindowPickerGrid::arrange() {
  const int columns = columnCount(width());
  const int cardWidth = columnWidth(width());
  int y = 0;
  for (qsizetype row = 0; row * columns < m_cards.size(); ++row) {
    const qsizetype first = row * columns;
    const qsizetype last = std::min<qsizetype>(m_cards.size(), first + columns);
    int rowHeight = 0;
    for (qsizetype i = first; i < last; ++i) rowHeight = std::max(rowHeight, m_cards.at(i)->heightForWidth(cardWidth));
    // The grid's columns are centred in the width; a short last row keeps the column positions.
    const int used = columns * cardWidth + (columns - 1) * kSpacing;
    int x = std::max(0, (width() - used) / 2);
    for (qsizetype i = first; i < last; ++i) {
      m_cards.at(i)->setGeometry(x, y, cardWidth, rowHeight);
      x += cardWidth + kSpacing;
    }
    y += rowHeight + kSpacing;
  }
}

BrowserWindowSectionedPickerView::BrowserWindowSectionedPickerView(AppSettings& settings, const QString& title,
                                                                   const QList<BrowserWindowPickerSection>& sections,
                                                                   BrowserLaunchPickerPanelPinState& pinState,
                                                                   Handlers handlers, QWidget* parent)
    : QWidget(parent), m_sections(sections), m_handlers(std::move(handlers)) {
  setObjectName(QStringLiteral("browserWindowSectionedPickerView"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(16);

  m_header = new LaunchPickerHeader(settings, title, QStringLiteral("Click a window to bring it to the front."),
                                    pinState, [this] {
                                      if (m_handlers.onTogglePin) m_handlers.onTogglePin();
                                    });
  root->addWidget(m_header);

  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("browserWindowPickerList"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_scroll->setMinimumHeight(200);
  m_scroll->setMaximumHeight(400);
  m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 4, 0, 4);
  listLayout->setSpacing(20);
  for (const BrowserWindowPickerSection& section : m_sections) {
    if (section.items.isEmpty()) continue;
    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    if (!section.title.isEmpty()) {
      auto* heading = new QLabel(section.title, list);
      heading->setObjectName(QStringLiteral("browserWindowPickerSectionTitle"));
      heading->setTextFormat(Qt::PlainText);
      QFont headline = heading->font();
      headline.setBold(true);
      heading->setFont(headline);
      block->addWidget(heading);
      m_sectionTitles << section.title;
    }
    auto* grid = new BrowserWindowPickerGrid(list);
    for (const BrowserWindowFrontPickerItem& item : section.items) {
      auto* card = new BrowserWindowPickerCard(item);
      grid->addCard(card);
      connect(card, &QAbstractButton::clicked, this, [this, item] {
        if (m_handlers.onSelect) m_handlers.onSelect(item);
      });
    }
    m_grids << grid;
    block->addWidget(grid);
    listLayout->addLayout(block);
  }
  listLayout->addStretch(1);
  m_scroll->setWidget(list);
  m_scroll->viewport()->setAutoFillBackground(false);
  root->addWidget(m_scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancelButton->setObjectName(QStringLiteral("browserWindowPickerCancelButton"));
  m_cancelButton->setAutoDefault(false);
  connect(m_cancelButton, &QPushButton::clicked, this, [this] {
    if (m_handlers.onCancel) m_handlers.onCancel();
  });
  footer->addWidget(m_cancelButton);
  root->addLayout(footer);

  colorVisionChangeObserver(settings, this, [this] {
    for (BrowserWindowPickerCard* card : cards()) card->update();
  });
}

QList<BrowserWindowPickerCard*> BrowserWindowSectionedPickerView::cards() const {
  QList<BrowserWindowPickerCard*> all;
  for (BrowserWindowPickerGrid* grid : m_grids) all << grid->cards();
  return all;
}

void BrowserWindowSectionedPickerView::loadThumbnails() {
  for (BrowserWindowPickerCard* card : cards()) {
    const BrowserWindowFrontPickerItem& item = card->item();
    if (!item.thumbnailProvider) continue;
    const std::optional<QImage> image = item.thumbnailProvider();
    if (!image || image->isNull()) continue;
    m_thumbnails.insert(item.id, *image);
    card->setThumbnail(*image);
  }
}

void BrowserWindowSectionedPickerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) loadThumbnails();
}
