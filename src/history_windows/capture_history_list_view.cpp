#include "history_windows/capture_history_list_view.h"

#include "history/recent_capture_thumbnails.h"
#include "history_windows/capture_history_row_view.h"
#include "ui/theme/views/keyboard_rows.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QMenu>

#include <QEvent>
#include <QPainter>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

CaptureHistoryRowDelegate::CaptureHistoryRowDelegate(CaptureHistoryListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QSize CaptureHistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // As wide as the list shows (a row never asks to scroll sideways), as tall as its text needs.
  int width = option.rect.width() > 0 ? option.rect.width() : 420;
  if (const auto* list = qobject_cast<const QAbstractItemView*>(option.widget)) width = list->viewport()->width();
  return {width, CaptureHistoryRowLayout::height(option.font)};
}

void CaptureHistoryRowDelegate::forgetDrawnRows() {
  m_drawnRows.clear();
  m_drawnOrder.clear();
}

QImage CaptureHistoryRowDelegate::drawnRow(const QStyleOptionViewItem& option, const QRect& rect, int row) const {
  const CaptureHistoryItem& item = m_model.item(row);
  const CaptureHistoryRowData& data = m_model.rowData(row);
  const ThemeContext ctx = ThemeEnvironment::context(option.widget);
  const QPalette palette = option.widget ? option.widget->palette() : option.palette;
  const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
  // Everything the drawing depends on: the record as read, the size, the look.
  const QString key = item.id() + QLatin1Char('|') + QString::number(rect.width()) + QLatin1Char('x') +
                      QString::number(rect.height()) + QLatin1Char('@') + QString::number(dpr) + QLatin1Char('|') +
                      QString::number(palette.cacheKey()) + QLatin1Char('|') + option.font.key() + QLatin1Char('|') +
                      QString::number(int(ctx.theme)) + QLatin1Char('.') + QString::number(int(ctx.scheme)) +
                      QLatin1Char('.') + QString::number(int(ctx.d.effects.settingsIconMode)) + QLatin1Char('|') +
                      QString::number(CaptureHistoryRowPainter::symbolTint(item, ctx, palette).rgba(), 16) +
                      QLatin1Char('.') +
                      QString::number(CaptureHistoryRowPainter::trashAccent(ctx, palette).rgba(), 16) +
                      QLatin1Char('|') + data.displayName +
                      QLatin1Char('|') + data.formattedDate + QLatin1Char('|') + data.sizeText + QLatin1Char('|') +
                      QString::number(int(data.isAvailable));
  if (const auto it = m_drawnRows.constFind(key); it != m_drawnRows.constEnd()) return *it;
  QImage image((QSizeF(rect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF local = QRectF(QPointF(0, 0), QSizeF(rect.size())).adjusted(8, 0, -8, 0);
    CaptureHistoryRowPainter::paintTexts(painter, CaptureHistoryRowLayout::textRect(local), item, data, ctx, palette,
                                         option.font);
    CaptureHistoryRowPainter::paintButtons(painter, local, item, data, ctx);
  }
  if (m_drawnOrder.size() >= kDrawnRowCapacity) m_drawnRows.remove(m_drawnOrder.takeFirst());
  m_drawnRows.insert(key, image);
  m_drawnOrder.append(key);
  return image;
}

void CaptureHistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  if (!index.isValid()) return;
  // The current row while the list has the keyboard: outlined along the row's own margins, where
  // neither its tile, texts nor buttons lie (the live row covers the rest).
  if (KeyboardRows::showsCurrentRow(option)) KeyboardRows::paintCurrentRow(*painter, option.widget, option.rect);
  if (index.row() == m_coveredRow) return;
  const CaptureHistoryItem& item = m_model.item(index.row());
  const CaptureHistoryRowData& data = m_model.rowData(index.row());
  const ThemeContext ctx = ThemeEnvironment::context(option.widget);
  const QPalette palette = option.widget ? option.widget->palette() : option.palette;
  const QRectF row = QRectF(option.rect).adjusted(8, 0, -8, 0);

  auto& loader = RecentCaptureThumbnailLoader::shared();
  const RecentCaptureThumbnailStyle style = RecentCaptureThumbnailStyle::forKind(item.kind());
  CaptureHistoryTileState tile;
  tile.isListed = data.isAvailable;
  tile.placeholderSystemImage = style.placeholderSystemImage;
  if (tile.isListed && data.filePath) {
    const QString id = item.id();
    if (loader.state(id) == RecentCaptureThumbnailLoader::State::none)
      loader.request(id, *data.filePath, style.isScreenshotLike);
    tile.thumbnail = loader.image(id);
    tile.isLoading = loader.state(id) == RecentCaptureThumbnailLoader::State::loading;
  }
  CaptureHistoryRowPainter::paintTile(*painter, CaptureHistoryRowLayout::tileRect(row), ctx, tile, palette);
  painter->drawImage(option.rect.topLeft(), drawnRow(option, option.rect, index.row()));
}

CaptureHistoryListView::CaptureHistoryListView(LogManager& logManager, WebCaptureHistoryStore* historyStore,
                                               QWidget* parent)
    : QWidget(parent),
      m_model(new CaptureHistoryListModel(logManager, historyStore, this)),
      m_delegate(new CaptureHistoryRowDelegate(*m_model, this)),
      m_list(new QListView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list);
  m_list->setModel(m_model);
  m_list->setItemDelegate(m_delegate);
  m_list->setUniformItemSizes(true);
  m_list->setMouseTracking(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setResizeMode(QListView::Adjust);
  m_list->viewport()->setAutoFillBackground(false);
  m_list->viewport()->installEventFilter(this);
  KeyboardRows::install(m_list, [this](int row, KeyboardRows::Action action) { return currentRowAction(row, action); });
  m_list->setAccessibleName(QStringLiteral("Recent captures"));

  m_liveRow = new CaptureHistoryRowView(CaptureHistoryItem(LogManager::LogEvent{}), logManager, m_model->historyStore(),
                                        m_list->viewport());
  m_liveRow->hide();

  connect(m_list, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
    // While one of its buttons has the keyboard, the live row stays on its row.
    if (m_liveRow->isAncestorOf(QApplication::focusWidget())) return;
    showLiveRow(index.row());
  });
  connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid() && !m_list->viewport()->underMouse()) showLiveRow(current.row());
            if (current.isValid() && m_list->hasFocus()) KeyboardRows::showCurrentRowInPage(m_list);
          });
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    placeLiveRow();
    publishOnScreenRows();
  });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    m_delegate->forgetDrawnRows();
    m_liveRowIndex = -1;
    m_delegate->setCoveredRow(-1);
    m_liveRow->hide();
    QTimer::singleShot(0, this, &CaptureHistoryListView::publishOnScreenRows);
  });
  connect(&RecentCaptureThumbnailLoader::shared(), &RecentCaptureThumbnailLoader::thumbnailReady, m_list->viewport(),
          qOverload<>(&QWidget::update));
}

void CaptureHistoryListView::showLiveRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) {
    m_liveRowIndex = -1;
    m_delegate->setCoveredRow(-1);
    m_liveRow->hide();
    m_list->viewport()->update();
    return;
  }
  if (row != m_liveRowIndex) {
    m_liveRowIndex = row;
    m_liveRow->setItem(m_model->item(row), m_model->rowData(row));
  }
  m_delegate->setCoveredRow(row);
  placeLiveRow();
  m_list->viewport()->update();
}

void CaptureHistoryListView::placeLiveRow() {
  if (m_liveRowIndex < 0) return;
  const QRect rect = m_list->visualRect(m_model->index(m_liveRowIndex));
  if (!rect.isValid() || !m_list->viewport()->rect().intersects(rect)) {
    m_liveRow->hide();
    return;
  }
  m_liveRow->setGeometry(rect.adjusted(8, 0, -8, 0));
  m_liveRow->show();
}

void CaptureHistoryListView::publishOnScreenRows() {
  QSet<QString> ids;
  const QRect area = m_list->viewport()->rect();
  const QModelIndex first = m_list->indexAt(area.topLeft());
  if (first.isValid()) {
    for (int row = first.row(); row < m_model->rowCount(); ++row) {
      const QRect rect = m_list->visualRect(m_model->index(row));
      if (rect.top() > area.bottom()) break;
      ids.insert(m_model->item(row).id());
    }
  }
  RecentCaptureThumbnailLoader::shared().setOnScreen(ids);
}

bool CaptureHistoryListView::currentRowAction(int row, KeyboardRows::Action action) {
  // The keys act on the current row, whichever row the pointer rests on.
  m_list->scrollTo(m_model->index(row));
  showLiveRow(row);
  if (action == KeyboardRows::Action::menu) {
    openMenu();
  } else if (!m_liveRow->rowData().isAvailable) {
    QApplication::beep();  // a capture no longer on disk offers neither
  } else if (action == KeyboardRows::Action::remove) {
    m_liveRow->moveToTrash();
  } else {
    m_liveRow->preview();
  }
  return true;
}

void CaptureHistoryListView::openMenu() {
  QWidget* anchor = m_liveRow->moreButton();
  m_liveRow->popUpMoreMenu(anchor->isVisible() ? anchor->mapToGlobal(QPoint(0, anchor->height()))
                                                   : m_list->viewport()->mapToGlobal(m_list->visualRect(m_list->currentIndex()).center()));
}

bool CaptureHistoryListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport()) {
    switch (event->type()) {
      case QEvent::PaletteChange:
      case QEvent::StyleChange:
      case QEvent::FontChange:
        m_delegate->forgetDrawnRows();
        break;
      case QEvent::Resize:
        QTimer::singleShot(0, this, [this] {
          placeLiveRow();
          publishOnScreenRows();
        });
        break;
      case QEvent::Leave: {
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && m_list->hasFocus()) showLiveRow(current.row());
        else showLiveRow(-1);
        break;
      }
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
