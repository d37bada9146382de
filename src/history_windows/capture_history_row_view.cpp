#include "history_windows/capture_history_row_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/recent_capture_thumbnails.h"
#include "history_windows/capture_symbol.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractButton>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <cmath>

namespace {

QFont rowFont(const QFont& base, double pixelSize, QFont::Weight weight, bool monospaced = false) {
  QFont f = base;
  if (monospaced) {
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
  }
  f.setPixelSize(int(pixelSize));
  f.setWeight(weight);
  return f;
}

// The kind, the name, the date and the size, top to bottom.
struct RowLineFonts {
  QFont kind, name, date, size;
  explicit RowLineFonts(const QFont& base)
      : kind(rowFont(base, 11, QFont::Bold)),
        name(rowFont(base, 13, QFont::Normal, true)),
        date(rowFont(base, 11, QFont::Normal)),
        size(rowFont(base, 10, QFont::Normal)) {}
};

constexpr double kLineGap = 3;

double textHeight(const RowLineFonts& fonts) {
  double total = 3 * kLineGap;
  for (const QFont* f : {&fonts.kind, &fonts.name, &fonts.date, &fonts.size}) total += QFontMetricsF(*f).height();
  return total;
}

}  // namespace

namespace CaptureHistoryRowLayout {

int height(const QFont& base) {
  return int(std::ceil(std::max<double>(kTile, textHeight(RowLineFonts(base))))) + 2 * kInset;
}

QRectF tileRect(const QRectF& row) {
  return QRectF(row.left(), row.top() + (row.height() - kTile) / 2, kTile, kTile);
}

QRectF buttonRect(const QRectF& row, int index) {
  constexpr double width = 36, height = 32, spacing = 8;
  const double right = row.right() - (2 - index) * (width + spacing);
  return QRectF(right - width, row.top() + (row.height() - height) / 2, width, height);
}

QRectF textRect(const QRectF& row) {
  const double left = tileRect(row).right() + 12;
  const double right = buttonRect(row, 0).left() - 8;
  return QRectF(left, row.top() + kInset, std::max(0.0, right - left), row.height() - 2 * kInset);
}

}  // namespace CaptureHistoryRowLayout

namespace {

QColor secondaryColour(const QPalette& palette, double opacity = 0.6) {
  QColor c = palette.color(QPalette::WindowText);
  c.setAlphaF(opacity);
  return c;
}

bool essentialIcons(const ThemeContext& ctx) {
  return ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

QString previewSymbol(const CaptureHistoryItem& item) {
  return item.kind() == CaptureHistoryItem::Kind::recording ? QStringLiteral("play.circle") : QStringLiteral("eye");
}

}  // namespace

namespace CaptureHistoryRowPainter {

QColor symbolTint(const CaptureHistoryItem& item, const ThemeContext& ctx, const QPalette& palette) {
  if (!essentialIcons(ctx)) return item.accentColor();
  switch (item.kind()) {
    case CaptureHistoryItem::Kind::webCapture: return secondaryColour(palette, 0.6 * 0.85);
    case CaptureHistoryItem::Kind::recording: return palette.color(QPalette::WindowText);
    case CaptureHistoryItem::Kind::screenshot: break;
  }
  return secondaryColour(palette);
}

QColor trashAccent(const ThemeContext& ctx, const QPalette& palette) {
  return essentialIcons(ctx) ? secondaryColour(palette) : colorblindAdjustedColor(SystemColors::red());
}

void paintTile(QPainter& p, const QRectF& tile, const ThemeContext& ctx, const CaptureHistoryTileState& state,
               const QPalette& palette) {
  // A thumbnail's tile (rounded, scaled, framed) is drawn once and copied while its row scrolls:
  // a rounded clip and a smooth scale in every frame of every row cost more than the copy.
  if (!state.thumbnail.isNull() && !state.isLoading) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("%1|%2x%3@%4|%5|%6.%7")
                            .arg(state.thumbnail.cacheKey())
                            .arg(tile.width())
                            .arg(tile.height())
                            .arg(dpr)
                            .arg(int(state.isListed))
                            .arg(palette.color(QPalette::Base).rgba(), 0, 16)
                            .arg(palette.color(QPalette::WindowText).rgba(), 0, 16);
    static QHash<QString, QImage> drawn;
    auto it = drawn.find(key);
    if (it == drawn.end()) {
      QImage image((tile.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(dpr);
      image.fill(Qt::transparent);
      {
        QPainter b(&image);
        paintTileNow(b, QRectF(QPointF(0, 0), tile.size()), state, palette);
      }
      if (drawn.size() > 512) drawn.clear();
      it = drawn.insert(key, image);
    }
    p.drawImage(tile.topLeft(), *it);
    Q_UNUSED(ctx);
    return;
  }
  paintTileNow(p, tile, state, palette);
  Q_UNUSED(ctx);
}

void paintTileNow(QPainter& p, const QRectF& tile, const CaptureHistoryTileState& state, const QPalette& palette) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!state.isListed) p.setOpacity(0.45);
  QPainterPath shape;
  shape.addRoundedRect(tile, 8, 8);
  p.fillPath(shape, palette.color(QPalette::Base));
  p.setClipPath(shape);
  if (!state.thumbnail.isNull()) {
    // Filling the tile: the middle of the picture, its proportions kept.
    const QSizeF source = state.thumbnail.size();
    const double scale = std::max(tile.width() / source.width(), tile.height() / source.height());
    const QSizeF shown(tile.width() / scale, tile.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    p.drawImage(tile, state.thumbnail, from);
  } else if (state.isLoading) {
    // A small indeterminate spinner that turns with the clock while rows repaint.
    const int phase = (QTime::currentTime().msecsSinceStartOfDay() / 80) % 12;
    const QPointF c = tile.center();
    for (int i = 0; i < 12; ++i) {
      QColor spoke = secondaryColour(palette, 0.15 + 0.06 * ((i + 12 - phase) % 12));
      p.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
      const double angle = i * 30.0 * M_PI / 180.0;
      p.drawLine(c + QPointF(std::cos(angle) * 4, std::sin(angle) * 4), c + QPointF(std::cos(angle) * 8, std::sin(angle) * 8));
    }
  } else {
    paintCaptureSymbol(p, tile, state.placeholderSystemImage, 20, secondaryColour(palette));
  }
  p.setClipping(false);
  QColor border = palette.color(QPalette::WindowText);
  border.setAlphaF(0.08);
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
  p.restore();
}

QList<QRectF> lineRects(const QRectF& rect, const QFont& font) {
  const RowLineFonts fonts(font);
  QList<QRectF> places;
  double y = rect.top() + std::max(0.0, (rect.height() - textHeight(fonts)) / 2);
  for (const QFont* f : {&fonts.kind, &fonts.name, &fonts.date, &fonts.size}) {
    const double height = QFontMetricsF(*f).height();
    places << QRectF(rect.left(), y, rect.width(), height);
    y += height + kLineGap;
  }
  return places;
}

void paintTexts(QPainter& p, const QRectF& rect, const CaptureHistoryItem& item, const CaptureHistoryRowData& data,
                const ThemeContext& ctx, const QPalette& palette, const QFont& font) {
  p.save();
  const RowLineFonts fonts(font);
  // The rows lie on the card: each line reads on it (and on the window) at 4.5:1, 7:1 under high
  // contrast, the kind in its accent and the date and size in the secondary tone as far as that allows.
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
  auto readable = [&](const QColor& colour) {
    QColor c = ThemePaint::composited(colour, card);
    for (const QColor& surface : {card, window})
      if (ThemePaint::contrastRatio(c, surface) < ratio) c = ThemePaint::readableText(c, surface, ratio);
    return c;
  };
  const QColor secondary = readable(secondaryColour(palette));
  const struct {
    const QFont& font;
    QString text;
    QColor colour;
  } lines[] = {
      {fonts.kind, item.kindLabel(), readable(symbolTint(item, ctx, palette))},
      {fonts.name, data.displayName, readable(palette.color(QPalette::WindowText))},
      {fonts.date, data.formattedDate, secondary},
      {fonts.size, data.sizeText, secondary},
  };
  const QList<QRectF> places = lineRects(rect, font);
  for (qsizetype i = 0; i < places.size(); ++i) {
    const auto& line = lines[i];
    const QFontMetricsF metrics(line.font);
    p.setFont(line.font);
    p.setPen(line.colour);
    const QString shown = metrics.elidedText(line.text, Qt::ElideMiddle, rect.width());
    p.drawText(places.at(i), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
  p.restore();
}

void paintButtons(QPainter& p, const QRectF& row, const CaptureHistoryItem& item, const CaptureHistoryRowData& data,
                  const ThemeContext& ctx) {
  const QPalette palette = themedPalette(ctx);
  const QColor secondary = secondaryColour(palette);
  const ControlState enabled{false, false, data.isAvailable, 0};
  CaptureRowIconButton::paintButton(p, CaptureHistoryRowLayout::buttonRect(row, 0), ctx, previewSymbol(item), secondary,
                                    enabled);
  CaptureRowIconButton::paintButton(p, CaptureHistoryRowLayout::buttonRect(row, 1), ctx, QStringLiteral("trash"),
                                    trashAccent(ctx, palette), enabled);
  CaptureRowIconButton::paintButton(p, CaptureHistoryRowLayout::buttonRect(row, 2), ctx, QStringLiteral("ellipsis"),
                                    secondary, ControlState{});
}

}  // namespace CaptureHistoryRowPainter

CaptureRowIconButton::CaptureRowIconButton(const QString& symbol, QWidget* parent)
    : ThemedButtonBase(parent), m_symbol(symbol) {
  setFixedSize(36, 32);
  setCursor(Qt::PointingHandCursor);
}

void CaptureRowIconButton::setSymbol(const QString& symbol) {
  m_symbol = symbol;
  update();
}

void CaptureRowIconButton::setAccent(const QColor& accent) {
  m_accent = accent;
  update();
}

void CaptureRowIconButton::paintButton(QPainter& p, const QRectF& rect, const ThemeContext& ctx, const QString& symbol,
                                       const QColor& accent, const ControlState& state) {
  IconButtonArgs args;
  args.isProminent = false;
  args.accent = accent;
  args.cornerRadius = 10;
  args.width = 36;
  args.height = 32;
  args.iconPointSize = 14;
  // Every row shows the same few buttons: each look is drawn once (tile, tinted symbol) and then
  // copied. Pressing animates through many looks, so those are drawn as they come.
  const bool settled = state.pressedAmount == 0 || state.pressedAmount == 1;
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QString key = QStringLiteral("%1|%2|%3.%4.%5|%6.%7.%8|%9x%10@%11")
                          .arg(symbol)
                          .arg(accent.rgba(), 0, 16)
                          .arg(int(state.pressed))
                          .arg(int(state.hovered))
                          .arg(int(state.enabled))
                          .arg(int(ctx.theme))
                          .arg(int(ctx.scheme))
                          .arg(int(ctx.d.effects.settingsIconMode))
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(dpr);
  static QHash<QString, QImage> drawn;
  auto it = settled ? drawn.find(key) : drawn.end();
  if (it == drawn.end()) {
    QImage image((rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
      QPainter b(&image);
      b.setRenderHint(QPainter::Antialiasing);
      b.setOpacity(QuilloraSelectorIconButtonStyle::opacity(state) * (state.enabled ? 1.0 : 0.5));
      const QRectF local(QPointF(0, 0), rect.size());
      QuilloraSelectorIconButtonStyle::paintTile(b, local, ctx, args, state);
      paintCaptureSymbol(b, local, symbol, args.iconPointSize, QuilloraSelectorIconButtonStyle::iconColor(ctx, args, state));
    }
    if (!settled) {
      p.drawImage(rect.topLeft(), image);
      return;
    }
    if (drawn.size() > 256) drawn.clear();
    it = drawn.insert(key, image);
  }
  p.drawImage(rect.topLeft(), *it);
}

void CaptureRowIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintButton(p, rect(), ThemeEnvironment::context(this), m_symbol, m_accent, controlState());
}

namespace {

// The tile of the live row: a plain button over the drawn thumbnail.
class CaptureRowThumbnailButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

CaptureHistoryRowView::CaptureHistoryRowView(const CaptureHistoryItem& item, LogManager& logManager,
                                             WebCaptureHistoryStore* historyStore, QWidget* parent)
    : QWidget(parent),
      m_item(item),
      m_logManager(logManager),
      m_historyStore(historyStore),
      m_thumbnail(new CaptureRowThumbnailButton(this)),
      m_preview(new CaptureRowIconButton(QString(), this)),
      m_trash(new CaptureRowIconButton(QStringLiteral("trash"), this)),
      m_more(new CaptureRowIconButton(QStringLiteral("ellipsis"), this)),
      m_menu(new QMenu(this)) {
  m_thumbnail->setCursor(Qt::PointingHandCursor);
  // The preview button does the same for the keyboard.
  m_thumbnail->setFocusPolicy(Qt::NoFocus);
  connect(m_thumbnail, &QAbstractButton::clicked, this, &CaptureHistoryRowView::preview);
  connect(m_preview, &QAbstractButton::clicked, this, &CaptureHistoryRowView::preview);
  connect(m_trash, &QAbstractButton::clicked, this, &CaptureHistoryRowView::moveToTrash);
  connect(m_more, &QAbstractButton::clicked, this,
          [this] { popUpMoreMenu(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
  connect(&RecentCaptureThumbnailLoader::shared(), &RecentCaptureThumbnailLoader::thumbnailReady, this,
          [this](const QString& id) {
            if (id == m_item.id()) update();
          });
  setItem(item);
}

void CaptureHistoryRowView::setItem(const CaptureHistoryItem& item, std::optional<CaptureHistoryRowData> data) {
  m_item = item;
  if (data) {
    m_data = std::move(*data);
  } else {
    m_data = {};
    m_data.filePath = item.resolvedFilePath(m_logManager, m_historyStore);
    m_data.displayName = item.displayName(m_logManager, m_historyStore);
    m_data.formattedDate = item.formattedDate(m_historyStore);
    m_data.sizeText = formattedFileSize(item.fileSize());
    m_data.isAvailable = item.isAvailable(m_logManager, m_historyStore);
    m_data.canConvert = canConvertCaptureHistoryItem(item, m_data.filePath, m_data.isAvailable);
  }
  refresh();
}

void CaptureHistoryRowView::refresh() {
  const bool available = m_data.isAvailable;
  const bool recording = m_item.kind() == CaptureHistoryItem::Kind::recording;
  const RecentCaptureThumbnailStyle style = RecentCaptureThumbnailStyle::forKind(m_item.kind());
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QColor secondary = [&] {
    QColor c = palette().color(QPalette::WindowText);
    c.setAlphaF(0.6);
    return c;
  }();

  m_thumbnail->setEnabled(available);
  m_thumbnail->setToolTip(style.previewHelp);
  m_thumbnail->setAccessibleName(QStringLiteral("Preview thumbnail for ") + m_data.displayName);

  m_preview->setSymbol(recording ? QStringLiteral("play.circle") : QStringLiteral("eye"));
  m_preview->setAccent(secondary);
  m_preview->setEnabled(available);
  m_preview->setToolTip(recording ? QStringLiteral("Preview recording\u2026") : QStringLiteral("Preview\u2026"));
  m_preview->setAccessibleName(QStringLiteral("Preview ") + m_data.displayName);

  m_trash->setAccent(CaptureHistoryRowPainter::trashAccent(ctx, palette()));
  m_trash->setEnabled(available);
  m_trash->setToolTip(QStringLiteral("Move to Trash\u2026"));
  m_trash->setAccessibleName(QStringLiteral("Move ") + m_data.displayName + QStringLiteral(" to Trash"));

  m_more->setAccent(secondary);
  const bool shortHelp = m_item.webEntry() && !m_data.canConvert;
  m_more->setToolTip(shortHelp ? QStringLiteral("Rename, move to Trash, or show in File Manager")
                               : QStringLiteral("Rename, convert, move to Trash, or show in File Manager"));
  m_more->setAccessibleName(QStringLiteral("More actions for ") + m_data.displayName);

  m_menu->clear();
  m_menu->addAction(QStringLiteral("Rename\u2026"), this, &CaptureHistoryRowView::rename)->setEnabled(available);
  if (m_data.canConvert) m_menu->addAction(QStringLiteral("Convert\u2026"), this, &CaptureHistoryRowView::convert);
  m_menu->addAction(QStringLiteral("Move to Trash\u2026"), this, &CaptureHistoryRowView::moveToTrash)->setEnabled(available);
  m_menu->addAction(QStringLiteral("Show in File Manager"), this, &CaptureHistoryRowView::reveal)->setEnabled(available);

  setAccessibleName(m_item.kindLabel() + QStringLiteral(", ") + m_data.displayName);
  layoutButtons();
  update();
}

CaptureHistoryTileState CaptureHistoryRowView::tileState() const {
  auto& loader = RecentCaptureThumbnailLoader::shared();
  const RecentCaptureThumbnailStyle style = RecentCaptureThumbnailStyle::forKind(m_item.kind());
  CaptureHistoryTileState state;
  state.isListed = m_data.isAvailable;
  state.placeholderSystemImage = style.placeholderSystemImage;
  if (state.isListed) {
    state.thumbnail = loader.image(m_item.id());
    state.isLoading = loader.state(m_item.id()) == RecentCaptureThumbnailLoader::State::loading;
  }
  return state;
}

QSize CaptureHistoryRowView::sizeHint() const { return {420, CaptureHistoryRowLayout::height(font())}; }

void CaptureHistoryRowView::layoutButtons() {
  const QRectF row(rect());
  m_thumbnail->setGeometry(CaptureHistoryRowLayout::tileRect(row).toRect());
  m_preview->setGeometry(CaptureHistoryRowLayout::buttonRect(row, 0).toRect());
  m_trash->setGeometry(CaptureHistoryRowLayout::buttonRect(row, 1).toRect());
  m_more->setGeometry(CaptureHistoryRowLayout::buttonRect(row, 2).toRect());
}

void CaptureHistoryRowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void CaptureHistoryRowView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  auto& loader = RecentCaptureThumbnailLoader::shared();
  if (m_data.isAvailable && m_data.filePath && loader.state(m_item.id()) == RecentCaptureThumbnailLoader::State::none)
    loader.request(m_item.id(), *m_data.filePath, RecentCaptureThumbnailStyle::forKind(m_item.kind()).isScreenshotLike);
  CaptureHistoryRowPainter::paintTile(p, CaptureHistoryRowLayout::tileRect(rect()), ctx, tileState(), palette());
  CaptureHistoryRowPainter::paintTexts(p, CaptureHistoryRowLayout::textRect(rect()), m_item, m_data, ctx, palette(), font());
}

namespace {

std::optional<GuideWindowPayload> rowPayload(const CaptureHistoryItem& item, GuideWindowPayload::Case logCase,
                                             GuideWindowPayload::Case webCase) {
  if (const auto* event = item.logEvent()) return GuideWindowPayload{logCase, *event};
  if (const auto* entry = item.webEntry()) return GuideWindowPayload{webCase, *entry};
  return std::nullopt;
}

}  // namespace

void CaptureHistoryRowView::preview() {
  const bool log = m_item.logEvent();
  GuideWindowController::show(log ? GuideWindowID::capturePreview : GuideWindowID::webCapturePreview,
                              rowPayload(m_item, GuideWindowPayload::Case::capturePreview,
                                         GuideWindowPayload::Case::webCapturePreview));
}

void CaptureHistoryRowView::rename() {
  const bool log = m_item.logEvent();
  GuideWindowController::show(log ? GuideWindowID::captureRename : GuideWindowID::webCaptureRename,
                              rowPayload(m_item, GuideWindowPayload::Case::captureRename,
                                         GuideWindowPayload::Case::webCaptureRename));
}

void CaptureHistoryRowView::moveToTrash() {
  const bool log = m_item.logEvent();
  GuideWindowController::show(log ? GuideWindowID::captureDelete : GuideWindowID::webCaptureDelete,
                              rowPayload(m_item, GuideWindowPayload::Case::captureDelete,
                                         GuideWindowPayload::Case::webCaptureDelete));
}

void CaptureHistoryRowView::convert() {
  if (m_item.webEntry()) {
    GuideWindowController::show(GuideWindowID::webCaptureConvert,
                                GuideWindowPayload{GuideWindowPayload::Case::webCaptureConvert, *m_item.webEntry()});
  } else if (m_item.kind() == CaptureHistoryItem::Kind::recording) {
    GuideWindowController::show(
        GuideWindowID::captureConvertRecording,
        GuideWindowPayload{GuideWindowPayload::Case::captureConvertRecording, *m_item.logEvent()});
  } else {
    GuideWindowController::show(
        GuideWindowID::captureConvertScreenshot,
        GuideWindowPayload{GuideWindowPayload::Case::captureConvertScreenshot, *m_item.logEvent()});
  }
}

void CaptureHistoryRowView::reveal() {
  if (const auto* event = m_item.logEvent()) m_logManager.revealInFinder(*event);
  else if (m_historyStore) m_historyStore->revealInFinder(*m_item.webEntry());
}

void CaptureHistoryRowView::popUpMoreMenu(const QPoint& at) {
  // A menu is a window of its own and takes no theme from the list: it wears the row's colours,
  // dark on a dark theme and under high contrast.
  const QPalette row = palette();
  QPalette colours;  // every role set, so none falls back to the application's
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      if (role != QPalette::NoRole)
        colours.setColor(group, QPalette::ColorRole(role), row.color(group, QPalette::ColorRole(role)));
  m_menu->setPalette(colours);
  m_menu->popup(at);
}
