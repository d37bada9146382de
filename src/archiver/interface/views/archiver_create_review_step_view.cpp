#include "archiver/interface/views/archiver_create_review_step_view.h"

#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/views/archiver_create_item_list.h"
#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_label.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString reviewFormatLabel(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return QStringLiteral("ZIP");
    case ArchiveFormat::sevenZip: return QStringLiteral("7Z");
    case ArchiveFormat::tar: return QStringLiteral("TAR");
  }
  return {};
}

QString reviewLevelLabel(ArchiveCompressionLevel level) {
  switch (level) {
    case ArchiveCompressionLevel::none: return QStringLiteral("None");
    case ArchiveCompressionLevel::low: return QStringLiteral("Low");
    case ArchiveCompressionLevel::medium: return QStringLiteral("Medium");
    case ArchiveCompressionLevel::high: return QStringLiteral("High");
  }
  return {};
}

QFrame* reviewDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

}  // namespace

QString ArchiverCreateReviewStepView::summaryText(ArchiveFormat format, ArchiveCompressionLevel level) {
  return reviewFormatLabel(format) + QStringLiteral(" · ") + reviewLevelLabel(level) + QStringLiteral(" compression · .") +
         ArchiverCreateWorkflow::archiveExtension(format, level);
}

QString ArchiverCreateReviewStepView::itemCountText(int count) {
  if (count == 1) return QStringLiteral("1 item — drop more to add");
  return QString::number(count) + QStringLiteral(" items — drop more to add");
}

ArchiverCreateReviewStepView::ArchiverCreateReviewStepView(ArchiverStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
  CreateSession& session = store.createSession();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(16, 10, 16, 10);
  headerColumn->setSpacing(4);
  m_summary = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, header);
  m_summary->setObjectName(QStringLiteral("reviewSummary"));
  headerColumn->addWidget(m_summary);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  m_count = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, header);
  m_count->setObjectName(QStringLiteral("reviewItemCount"));
  row->addWidget(m_count);
  row->addStretch(1);
  row->addSpacing(8);
  ArchiverStore* target = &store;
  auto* add = new QPushButton(QStringLiteral("Add Files…"), header);
  add->setObjectName(QStringLiteral("reviewAddFiles"));
  connect(add, &QPushButton::clicked, this, [target] { target->chooseItemsToArchive(); });
  row->addWidget(add);
  m_sort = new QComboBox(header);
  m_sort->setObjectName(QStringLiteral("reviewSort"));
  m_sort->setAccessibleName(QStringLiteral("Sort files by"));
  m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (ArchiverItemSort sort : {ArchiverItemSort::name, ArchiverItemSort::size, ArchiverItemSort::date})
    m_sort->addItem(archiverItemSortLabel(sort), int(sort));
  connect(m_sort, &QComboBox::activated, this, [this, &session](int index) {
    session.setSortBy(ArchiverItemSort(m_sort->itemData(index).toInt()));
  });
  row->addWidget(m_sort);
  headerColumn->addLayout(row);
  column->addWidget(header);
  column->addWidget(reviewDivider(this));

  m_content = new QStackedWidget(this);
  m_list = new ArchiverCreateItemListView(session, {16, 8, true}, m_content);
  m_content->addWidget(m_list);
  auto* empty = new ToolsEmptyState(QStringLiteral("tray"), QString(),
                                    QStringLiteral("No files staged. Drop files or folders to add them."),
                                    QStringLiteral("Add Files…"), [target] { target->chooseItemsToArchive(); }, m_content);
  empty->setObjectName(QStringLiteral("reviewEmptyState"));
  empty->setContentsMargins(24, 24, 24, 24);
  m_content->addWidget(empty);
  column->addWidget(m_content, 1);

  connect(&session, &CreateSession::itemsChanged, this, &ArchiverCreateReviewStepView::refresh);
  connect(&session, &CreateSession::formatChanged, this, &ArchiverCreateReviewStepView::refresh);
  connect(&session, &CreateSession::compressionLevelChanged, this, &ArchiverCreateReviewStepView::refresh);
  connect(&session, &CreateSession::sortByChanged, this, &ArchiverCreateReviewStepView::refresh);
  refresh();
}

bool ArchiverCreateReviewStepView::showsEmptyState() const { return m_content->currentIndex() == 1; }

void ArchiverCreateReviewStepView::refresh() {
  const CreateSession& session = m_store.createSession();
  m_summary->setText(summaryText(session.format(), session.compressionLevel()));
  const int count = int(session.items().size());
  m_count->setText(itemCountText(count));
  m_sort->setCurrentIndex(m_sort->findData(int(session.sortBy())));
  m_content->setCurrentIndex(count > 0 ? 0 : 1);
}
