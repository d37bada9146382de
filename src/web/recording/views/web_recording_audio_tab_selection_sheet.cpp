#include "web/recording/views/web_recording_audio_tab_selection_sheet.h"

#include "colour_vision/colour_vision_mapping.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/recording/views/web_recording_tab_thumbnail_loader.h"
#include "web/recording/web_recording_view_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kTilePadding = 10;
constexpr double kPictureAspect = 1.6;

QColor audioTabAccentBlue() { return colorblindAdjustedColor(QColor(0, 122, 255)); }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

}  // namespace

WebRecordingAudioTabTile::WebRecordingAudioTabTile(const QUuid& tabID, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_tabID(tabID) {
  setObjectName(QStringLiteral("webRecordingAudioTabTile"));
  setText(title);
  setCheckable(true);
  setAutoExclusive(false);
  setAccessibleName(title);
  setSelected(false);
}

void WebRecordingAudioTabTile::setSelected(bool selected) {
  m_selected = selected;
  setChecked(selected);
  setAccessibleDescription(selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
  update();
}

void WebRecordingAudioTabTile::setPicture(bool showsHome, const std::optional<QImage>& image, bool loading) {
  m_showsHome = showsHome;
  m_image = showsHome ? std::nullopt : image;
  m_loading = loading && !showsHome && !image;
  update();
}

int WebRecordingAudioTabTile::heightForWidth(int width) const {
  const int picture = int((width - 2 * kTilePadding) / kPictureAspect);
  return kTilePadding + picture + 8 + fontMetrics().lineSpacing() * 2 + kTilePadding;
}

QSize WebRecordingAudioTabTile::sizeHint() const {
  const int width = WebRecordingAudioTabSelectionSheet::kTileMaximumWidth;
  return {width, heightForWidth(width)};
}

void WebRecordingAudioTabTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor blue = audioTabAccentBlue();
  const QColor secondary = palette().color(QPalette::PlaceholderText);
  const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath outline;
  outline.addRoundedRect(frame, 10, 10);
  painter.fillPath(outline, m_selected ? withAlpha(blue, 0.12) : palette().color(QPalette::Base));
  painter.setPen(QPen(m_selected ? blue : withAlpha(secondary, 0.25), m_selected ? 2 : 1));
  painter.drawPath(outline);

  const double pictureWidth = width() - 2 * kTilePadding;
  const QRectF picture(kTilePadding, kTilePadding, pictureWidth, pictureWidth / kPictureAspect);
  QPainterPath pictureShape;
  pictureShape.addRoundedRect(picture, 8, 8);
  painter.fillPath(pictureShape, withAlpha(secondary, 0.12));
  if (m_showsHome) {
    const QPixmap house = webCaptureSymbolIcon(QStringLiteral("house.fill"), withAlpha(secondary, 0.7), 22).pixmap(22, 22);
    const int captionHeight = fontMetrics().height();
    const double top = picture.center().y() - (22 + 6 + captionHeight) / 2.0;
    painter.drawPixmap(QPointF(picture.center().x() - 11, top), house);
    painter.setPen(secondary);
    painter.drawText(QRectF(picture.left(), top + 28, picture.width(), captionHeight), Qt::AlignHCenter,
                     QStringLiteral("Home"));
  } else if (m_image) {
    painter.save();
    painter.setClipPath(pictureShape);
    const QSizeF scaled = QSizeF(m_image->size()).scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(picture.center().x() - scaled.width() / 2, picture.center().y() - scaled.height() / 2,
                             scaled.width(), scaled.height()),
                      *m_image);
    painter.restore();
  } else if (!m_loading) {
    const QPixmap globe = webCaptureSymbolIcon(QStringLiteral("globe"), withAlpha(secondary, 0.6), 32).pixmap(32, 32);
    painter.drawPixmap(QPointF(picture.center().x() - 16, picture.center().y() - 16), globe);
  } else {
    // A small busy mark while the picture is being taken.
    painter.setPen(QPen(secondary, 2));
    painter.drawArc(QRectF(picture.center().x() - 7, picture.center().y() - 7, 14, 14), 0, 270 * 16);
  }

  QFont titleFont = font();
  titleFont.setWeight(QFont::DemiBold);
  painter.setFont(titleFont);
  painter.setPen(palette().color(QPalette::Text));
  const QRectF titleRect(kTilePadding, picture.bottom() + 8, pictureWidth, QFontMetrics(titleFont).lineSpacing() * 2);
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());

  if (m_selected) {
    const QPixmap check = webCaptureSymbolIcon(QStringLiteral("checkmark.circle.fill"), blue, 20).pixmap(20, 20);
    painter.drawPixmap(QPointF(width() - 8 - 20, 8), check);
  }
}

WebRecordingAudioTabSelectionSheet::WebRecordingAudioTabSelectionSheet(WebRecordingViewModel& viewModel,
                                                                       std::function<void(const QUuid&)> onConfirm,
                                                                       std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), m_viewModel(&viewModel), m_onConfirm(std::move(onConfirm)), m_onCancel(std::move(onCancel)) {
  setObjectName(QStringLiteral("webRecordingAudioTabSheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QStringLiteral("Choose a tab for microphone audio"));
  setMinimumSize(440, 420);
  m_loader = new WebRecordingTabThumbnailLoader(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  auto* title = new QLabel(QStringLiteral("Choose a tab for microphone audio"), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setBold(true);
  title->setFont(titleFont);
  column->addWidget(title);
  auto* explanation = new QLabel(QStringLiteral("One tab's recording will include your microphone. Every other tab you "
                                                "record in this window will be video only."),
                                 this);
  explanation->setWordWrap(true);
  explanation->setTextFormat(Qt::PlainText);
  explanation->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(explanation);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("webRecordingAudioTabGrid"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumHeight(220);
  scroll->setMaximumHeight(360);
  m_grid = new QWidget;
  m_gridLayout = new QGridLayout(m_grid);
  m_gridLayout->setContentsMargins(0, 4, 0, 4);
  m_gridLayout->setHorizontalSpacing(kGridSpacing);
  m_gridLayout->setVerticalSpacing(kGridSpacing);
  scroll->setWidget(m_grid);
  column->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("webRecordingAudioTabCancel"));
  m_cancel->setAutoDefault(false);
  m_continue = new QPushButton(QStringLiteral("Continue"), this);
  m_continue->setObjectName(QStringLiteral("webRecordingAudioTabContinue"));
  m_continue->setDefault(true);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_continue);
  column->addLayout(buttons);
  connect(m_cancel, &QPushButton::clicked, this, &WebRecordingAudioTabSelectionSheet::reject);
  connect(m_continue, &QPushButton::clicked, this, &WebRecordingAudioTabSelectionSheet::accept);

  for (const WebRecordingTab& tab : viewModel.tabs()) {
    auto* tile = new WebRecordingAudioTabTile(tab.id, tab.title, m_grid);
    const QUuid id = tab.id;
    connect(tile, &QAbstractButton::clicked, this, [this, id] { selectTab(id); });
    m_tiles << tile;
  }
  connect(m_loader, &WebRecordingTabThumbnailLoader::thumbnailsChanged, this,
          &WebRecordingAudioTabSelectionSheet::refreshTiles);
  layoutTiles();
  refreshTiles();
}

WebRecordingAudioTabSelectionSheet::~WebRecordingAudioTabSelectionSheet() = default;

bool WebRecordingAudioTabSelectionSheet::tabShowsBlankPage(const QUuid& tabID) const {
  return !m_viewModel || m_viewModel->isBlankTab(tabID);
}

void WebRecordingAudioTabSelectionSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_viewModel) return;
  WebRecordingViewModel& model = *m_viewModel;
  if (model.pendingRecordTabID()) m_selectedTabID = model.pendingRecordTabID();
  else if (model.activeTabID()) m_selectedTabID = model.activeTabID();
  else if (!model.tabs().isEmpty()) m_selectedTabID = model.tabs().first().id;
  else m_selectedTabID.reset();
  m_loader->beginGeneration();
  for (const WebRecordingTab& tab : model.tabs()) {
    if (tabShowsBlankPage(tab.id)) continue;
    if (QWidget* view = model.engine().webView(tab.id)) m_loader->requestThumbnail(tab.id, view);
  }
  refreshTiles();
}

void WebRecordingAudioTabSelectionSheet::hideEvent(QHideEvent* event) {
  m_loader->reset();
  QDialog::hideEvent(event);
}

void WebRecordingAudioTabSelectionSheet::selectTab(const QUuid& tabID) {
  m_selectedTabID = tabID;
  refreshTiles();
}

void WebRecordingAudioTabSelectionSheet::refreshTiles() {
  for (WebRecordingAudioTabTile* tile : std::as_const(m_tiles)) {
    tile->setSelected(m_selectedTabID == tile->tabID());
    tile->setPicture(tabShowsBlankPage(tile->tabID()), m_loader->thumbnail(tile->tabID()),
                     m_loader->isLoading(tile->tabID()));
  }
  m_continue->setEnabled(m_selectedTabID.has_value());
}

void WebRecordingAudioTabSelectionSheet::layoutTiles() {
  const int available = std::max(kTileMinimumWidth, m_grid->width());
  const int columns = std::max(1, (available + kGridSpacing) / (kTileMinimumWidth + kGridSpacing));
  if (columns == m_columns) return;
  m_columns = columns;
  while (m_gridLayout->count() > 0) delete m_gridLayout->takeAt(0);
  const int tileWidth = std::min(kTileMaximumWidth, (available - (columns - 1) * kGridSpacing) / columns);
  for (qsizetype i = 0; i < m_tiles.size(); ++i) {
    WebRecordingAudioTabTile* tile = m_tiles.at(i);
    tile->setFixedSize(tileWidth, tile->heightForWidth(tileWidth));
    m_gridLayout->addWidget(tile, int(i / columns), int(i % columns), Qt::AlignHCenter | Qt::AlignTop);
  }
  m_gridLayout->setRowStretch(int((m_tiles.size() + columns - 1) / columns), 1);
}

void WebRecordingAudioTabSelectionSheet::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layoutTiles();
}

void WebRecordingAudioTabSelectionSheet::accept() {
  if (m_selectedTabID && m_onConfirm) m_onConfirm(*m_selectedTabID);
}

void WebRecordingAudioTabSelectionSheet::reject() {
  if (m_onCancel) m_onCancel();
}
