#include "tools/conversion/views/batch_capture_history_picker_sheet.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "history/log_manager.h"
#include "history/recent_capture_thumbnails.h"
#include "history/web_capture_history_store.h"
#include "ui/theme/views/keyboard_rows.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace pickersheet_detail {

constexpr int kIdRole = Qt::UserRole + 1;

// The current row or tile outlined while the keyboard works the view, as in every list of ours.
class CurrentRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A row's or a tile's rectangle would hug its picture, tick box and name: it takes a margin for
  // the current row's outline, so the outline lies round the content, never over it, and inside
  // the rectangle the view repaints when the current row changes (drawn outside it, the old one
  // stays on screen and the new one is cut).
  static constexpr int kMargin = 6;
  static QRect contentRect(const QRect& rect) { return rect.adjusted(kMargin, kMargin, -kMargin, -kMargin); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index) + QSize(2 * kMargin, 2 * kMargin);
    if (const auto* view = qobject_cast<const QListView*>(option.widget); view && view->gridSize().isValid())
      size = size.boundedTo(view->gridSize());
    return size;
  }

  // A click finds the tick box where the row's content is painted.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    QStyleOptionViewItem inner = option;
    inner.rect = contentRect(option.rect);
    return QStyledItemDelegate::editorEvent(event, model, inner, index);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_HasFocus;  // the style's own dotted frame would sit under ours
    plain.rect = contentRect(option.rect);
    QStyledItemDelegate::paint(painter, plain, index);
    if (KeyboardRows::showsCurrentRow(option)) KeyboardRows::paintCurrentRow(*painter, option.widget, option.rect);
  }
};

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace pickersheet_detail

BatchCaptureHistoryPickerSheet::BatchCaptureHistoryPickerSheet(BatchCaptureHistoryPickerContext context,
                                                               BatchCaptureHistoryPickerModel::Collaborators collaborators,
                                                               QWidget* parent)
    : QWidget(parent), m_model(new BatchCaptureHistoryPickerModel(std::move(context), std::move(collaborators), this)) {
  using namespace pickersheet_detail;
  setObjectName(QStringLiteral("batchCaptureHistoryPickerSheet"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(16, 12, 16, 12);
  headerLayout->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("Add images"), header);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  auto* subtitle = new QLabel(
      QStringLiteral("Select screenshots and web captures from history. Only raster images are listed."), header);
  subtitle->setWordWrap(true);
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  m_listButton = new QPushButton(BatchCaptureHistoryPickerModel::layoutTitle(BatchCaptureHistoryPickerLayout::list), header);
  m_gridButton = new QPushButton(BatchCaptureHistoryPickerModel::layoutTitle(BatchCaptureHistoryPickerLayout::grid), header);
  m_listButton->setAccessibleName(QStringLiteral("Layout"));
  auto* group = new QButtonGroup(this);
  for (QPushButton* button : {m_listButton, m_gridButton}) {
    button->setCheckable(true);
    button->setAutoDefault(false);
    group->addButton(button);
    row->addWidget(button);
  }
  row->addStretch(1);
  m_selectAllButton = new QPushButton(header);
  m_selectAllButton->setAutoDefault(false);
  row->addWidget(m_selectAllButton);
  m_search = new QLineEdit(header);
  m_search->setPlaceholderText(QStringLiteral("Search\u2026"));
  m_search->setAccessibleName(QStringLiteral("Search capture history"));
  m_search->setClearButtonEnabled(true);
  headerLayout->addWidget(title);
  headerLayout->addWidget(subtitle);
  headerLayout->addLayout(row);
  headerLayout->addWidget(m_search);
  root->addWidget(header);
  root->addWidget(divider(this));

  m_content = new QStackedWidget(this);
  m_emptyLabel = new QLabel(m_content);
  m_emptyLabel->setAlignment(Qt::AlignCenter);
  m_emptyLabel->setWordWrap(true);
  m_emptyLabel->setContentsMargins(24, 24, 24, 24);
  m_emptyLabel->setForegroundRole(QPalette::PlaceholderText);
  m_list = new QListWidget(m_content);
  m_list->setObjectName(QStringLiteral("batchPickerList"));
  m_list->setIconSize(QSize(48, 48));
  m_list->setFrameShape(QFrame::NoFrame);
  m_grid = new QListWidget(m_content);
  m_grid->setObjectName(QStringLiteral("batchPickerGrid"));
  m_grid->setViewMode(QListView::IconMode);
  m_grid->setResizeMode(QListView::Adjust);
  m_grid->setMovement(QListView::Static);
  m_grid->setIconSize(QSize(96, 96));
  m_grid->setGridSize(QSize(160, 150));
  m_grid->setSpacing(12);
  m_grid->setWordWrap(true);
  m_grid->setFrameShape(QFrame::NoFrame);
  m_content->addWidget(m_emptyLabel);
  m_content->addWidget(m_list);
  m_content->addWidget(m_grid);
  root->addWidget(m_content, 1);
  root->addWidget(divider(this));

  auto* footer = new QHBoxLayout();
  footer->setContentsMargins(16, 12, 16, 12);
  footer->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setAutoDefault(false);
  m_addButton = new QPushButton(QStringLiteral("Add"), this);
  m_addButton->setDefault(true);
  footer->addWidget(cancel);
  footer->addWidget(m_addButton);
  root->addLayout(footer);

  connect(m_listButton, &QPushButton::clicked, this, [this] {
    m_model->setLayoutModeRaw(BatchCaptureHistoryPickerModel::layoutRawValue(BatchCaptureHistoryPickerLayout::list));
  });
  connect(m_gridButton, &QPushButton::clicked, this, [this] {
    m_model->setLayoutModeRaw(BatchCaptureHistoryPickerModel::layoutRawValue(BatchCaptureHistoryPickerLayout::grid));
  });
  connect(m_selectAllButton, &QPushButton::clicked, m_model, &BatchCaptureHistoryPickerModel::toggleSelectAll);
  connect(m_search, &QLineEdit::textChanged, m_model, &BatchCaptureHistoryPickerModel::setSearchText);
  connect(cancel, &QPushButton::clicked, m_model, &BatchCaptureHistoryPickerModel::closePicker);
  // Escape is Cancel, as in every dialog; the sheet is a window of its own, not a QDialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
  connect(m_addButton, &QPushButton::clicked, m_model, &BatchCaptureHistoryPickerModel::addSelected);
  const auto ticked = [this](QListWidgetItem* item) {
    if (m_refreshing) return;
    m_model->setSelected(item->data(kIdRole).toString(), item->checkState() == Qt::Checked);
  };
  connect(m_list, &QListWidget::itemChanged, this, ticked);
  connect(m_grid, &QListWidget::itemChanged, this, ticked);
  // A tile toggles with one click anywhere on it.
  connect(m_grid, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { m_model->toggleSelection(item->data(kIdRole).toString()); });
  // From the keyboard: the arrows move the current row or tile, Space ticks it (a list row's own
  // check box takes Space already), Return adds what is ticked, as the sheet's default button.
  for (QListWidget* view : {m_list, m_grid}) {
    view->setItemDelegate(new CurrentRowDelegate(view));
    KeyboardRows::install(view, [this, view](int row, KeyboardRows::Action action) {
      if (action == KeyboardRows::Action::preview && view == m_grid) {
        if (QListWidgetItem* item = m_grid->item(row)) m_model->toggleSelection(item->data(kIdRole).toString());
        return true;
      }
      if (action == KeyboardRows::Action::open && m_addButton->isEnabled()) {
        m_addButton->click();
        return true;
      }
      return false;
    });
  }
  connect(m_model, &BatchCaptureHistoryPickerModel::changed, this, &BatchCaptureHistoryPickerSheet::refresh);
  connect(&RecentCaptureThumbnailLoader::shared(), &RecentCaptureThumbnailLoader::thumbnailReady, this,
          &BatchCaptureHistoryPickerSheet::refresh);
  refresh();
}

void BatchCaptureHistoryPickerSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) m_model->onAppear();
}

QListWidgetItem* BatchCaptureHistoryPickerSheet::makeRow(const CaptureHistoryItem& item, bool grid) {
  using namespace pickersheet_detail;
  WebCaptureHistoryStore* web = m_model->webStore();
  const QString name = item.displayName(m_model->logManager(), web);
  auto* row = new QListWidgetItem(grid ? name : item.kindLabel() + QLatin1Char('\n') + name + QLatin1Char('\n') +
                                                    item.formattedDate(web));
  row->setData(kIdRole, item.id());
  // A tile toggles with one click anywhere on it (itemClicked), so its mark is not a second control.
  row->setFlags(grid ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  row->setCheckState(m_model->isSelected(item.id()) ? Qt::Checked : Qt::Unchecked);
  row->setToolTip(name);
  if (const std::optional<QString> path = item.resolvedFilePath(m_model->logManager(), web)) {
    RecentCaptureThumbnailLoader& thumbnails = RecentCaptureThumbnailLoader::shared();
    const QImage image = thumbnails.image(item.id());
    if (image.isNull()) thumbnails.request(item.id(), *path, true);
    else row->setIcon(QIcon(QPixmap::fromImage(image)));
  }
  // The text keeps the list's own colour: the kinds' accents read under 4.5:1 on light lists and
  // on High Contrast's.
  return row;
}

void BatchCaptureHistoryPickerSheet::refresh() {
  using namespace pickersheet_detail;
  m_refreshing = true;
  const QList<CaptureHistoryItem> candidates = m_model->candidateItems();
  const QList<CaptureHistoryItem> filtered = m_model->filteredItems();
  const bool grid = m_model->layout() == BatchCaptureHistoryPickerLayout::grid;
  m_listButton->setChecked(!grid);
  m_gridButton->setChecked(grid);
  m_selectAllButton->setText(m_model->allFilteredSelected() ? QStringLiteral("Deselect All")
                                                            : QStringLiteral("Select All"));
  m_selectAllButton->setEnabled(!filtered.isEmpty());
  m_addButton->setEnabled(!m_model->selected().isEmpty());
  if (candidates.isEmpty()) {
    m_emptyLabel->setText(QStringLiteral("No convertible images available (or all are already queued)."));
    m_content->setCurrentWidget(m_emptyLabel);
  } else if (filtered.isEmpty()) {
    m_emptyLabel->setText(QStringLiteral("No matches."));
    m_content->setCurrentWidget(m_emptyLabel);
  } else {
    QListWidget* view = grid ? m_grid : m_list;
    QStringList ids;
    for (const CaptureHistoryItem& item : filtered) ids << item.id();
    QStringList shown;
    for (int row = 0; row < view->count(); ++row) shown << view->item(row)->data(kIdRole).toString();
    if (ids == shown) {
      // The same rows: only the ticks and thumbnails change, and the scroll position stays.
      for (int row = 0; row < view->count(); ++row) {
        QListWidgetItem* current = view->item(row);
        QListWidgetItem* fresh = makeRow(filtered[row], grid);
        current->setCheckState(fresh->checkState());
        if (current->icon().isNull() && !fresh->icon().isNull()) current->setIcon(fresh->icon());
        delete fresh;
      }
    } else {
      view->clear();
      for (const CaptureHistoryItem& item : filtered) view->addItem(makeRow(item, grid));
    }
    m_content->setCurrentWidget(view);
  }
  m_refreshing = false;
}

void BatchCaptureHistoryPickerSheet::registerContent() {
  GuideWindowController::registerContentFactory(
      GuideWindowID::batchCaptureHistoryPicker, [](GuideWindowID id, GuideWindowSession& session) -> QWidget* {
        std::optional<BatchCaptureHistoryPickerContext> context = session.batchCaptureHistoryPickerContext();
        if (!context) return guideWindowFallbackText(QStringLiteral("Capture history picker is unavailable."));
        BatchCaptureHistoryPickerModel::Collaborators collaborators;
        collaborators.closePicker = [id] {
          if (QWidget* window = GuideWindowController::windowFor(id); window && window->isVisible()) window->close();
        };
        return new BatchCaptureHistoryPickerSheet(std::move(*context), std::move(collaborators));
      });
}
