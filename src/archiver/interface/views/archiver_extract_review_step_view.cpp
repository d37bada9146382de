#include "archiver/interface/views/archiver_extract_review_step_view.h"

#include "archiver/interface/archiver_store.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_step_layout.h"
#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A member row: tick box (while shown), the path shortened in the middle, the detail line under
// it, and a divider.
class ArchiverMemberRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const int path = QFontMetrics(toolsFont(option.widget, ToolsTextStyle::callout)).height();
    const int detail = QFontMetrics(toolsFont(option.widget, ToolsTextStyle::caption)).height();
    return {200, 8 + path + 2 + detail + 8 + 1};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QuilloraSemanticThemeColors palette = toolsPalette(option.widget);
    painter->save();
    const QRect row = option.rect;
    int left = row.left() + 16;
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
      QStyleOptionViewItem box = option;
      box.rect = QRect(left, row.center().y() - 8, 16, 16);
      box.state = QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
      const QStyle* style = option.widget ? option.widget->style() : nullptr;
      if (style) style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
      left += 16 + 10;
    }
    const int width = row.right() - 16 - left;
    const QFont pathFont = toolsFont(option.widget, ToolsTextStyle::callout);
    const QFont detailFont = toolsFont(option.widget, ToolsTextStyle::caption);
    const QString detail = index.data(ArchiverExtractMemberListModel::detailRole).toString();
    const int pathHeight = QFontMetrics(pathFont).height();
    const int detailHeight = detail.isEmpty() ? 0 : 2 + QFontMetrics(detailFont).height();
    int top = row.top() + (row.height() - 1 - pathHeight - detailHeight) / 2;
    painter->setFont(pathFont);
    painter->setPen(palette.textPrimary);
    painter->drawText(QRect(left, top, width, pathHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(pathFont).elidedText(index.data().toString(), Qt::ElideMiddle, width));
    if (!detail.isEmpty()) {
      painter->setFont(detailFont);
      painter->setPen(palette.textSecondary);
      painter->drawText(QRect(left, top + pathHeight + 2, width, detailHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, width));
    }
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), palette.border);
    painter->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) return false;
    } else {
      return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }
};

}  // namespace

ArchiverExtractMemberListModel::ArchiverExtractMemberListModel(ExtractSession& session, QObject* parent)
    : QAbstractListModel(parent), m_session(session) {
  reload();
  connect(&session, &ExtractSession::archiveInfoChanged, this, &ArchiverExtractMemberListModel::reload);
  const auto ticksChanged = [this] {
    if (!m_members.isEmpty()) emit dataChanged(index(0), index(int(m_members.size()) - 1), {Qt::CheckStateRole});
  };
  connect(&session, &ExtractSession::selectedMemberPathsChanged, this, ticksChanged);
  // The tick boxes come and go with the flag: every row changes its height-free look.
  connect(&session, &ExtractSession::extractAllMembersChanged, this, ticksChanged);
}

void ArchiverExtractMemberListModel::reload() {
  beginResetModel();
  m_members = m_session.archiveInfo() ? m_session.archiveInfo()->members : QList<ArchiveMemberPreview>();
  endResetModel();
}

int ArchiverExtractMemberListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_members.size());
}

QVariant ArchiverExtractMemberListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_members.size()) return {};
  const ArchiveMemberPreview& member = m_members.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return member.path;
    case detailRole: return ArchiverExtractReviewStepView::memberDetailText(member);
    case Qt::CheckStateRole:
      if (m_session.extractAllMembers()) return {};
      return m_session.selectedMemberPaths().contains(member.path) ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

Qt::ItemFlags ArchiverExtractMemberListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (!m_session.extractAllMembers()) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool ArchiverExtractMemberListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_members.size()) return false;
  if (m_session.extractAllMembers()) return false;
  QSet<QString> selected = m_session.selectedMemberPaths();
  const QString path = m_members.at(index.row()).path;
  if (value.toInt() == Qt::Checked) selected.insert(path);
  else selected.remove(path);
  m_session.setSelectedMemberPaths(selected);
  // Every listed member ticked is the whole archive again.
  const bool all = selected.size() == m_members.size();
  if (all != m_session.extractAllMembers()) m_session.setExtractAllMembersFlag(all);
  return true;
}

QString ArchiverExtractReviewStepView::contentsCountText(const std::optional<int>& memberCount, bool hasResult) {
  if (!hasResult || !memberCount) return QStringLiteral("Contents");
  if (*memberCount == 1) return QStringLiteral("1 item");
  return QString::number(*memberCount) + QStringLiteral(" items");
}

QString ArchiverExtractReviewStepView::memberDetailText(const ArchiveMemberPreview& member) {
  QStringList parts;
  if (member.uncompressedSize)
    parts.append(QLocale().formattedDataSize(*member.uncompressedSize, 1, QLocale::DataSizeSIFormat));
  if (member.modified) parts.append(QLocale().toString(member.modified->toLocalTime(), QLocale::ShortFormat));
  return parts.join(QStringLiteral(" — "));
}

ArchiverExtractReviewStepView::ArchiverExtractReviewStepView(ArchiverStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
  ExtractSession& session = store.extractSession();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 10, 16, 10);
  m_count = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, header);
  m_count->setObjectName(QStringLiteral("extractContentsCount"));
  headerRow->addWidget(m_count);
  headerRow->addStretch(1);
  m_extractAll = new QCheckBox(QStringLiteral("Extract All"), header);
  m_extractAll->setFont(toolsFont(m_extractAll, ToolsTextStyle::caption));
  connect(m_extractAll, &QCheckBox::clicked, &session, &ExtractSession::setExtractAllMembers);
  headerRow->addWidget(m_extractAll);
  column->addWidget(header);
  m_warning = archiverWarningLabel(this, &m_warningText);
  m_warning->setContentsMargins(16, 0, 16, 8);
  column->addWidget(m_warning);
  column->addWidget(archiverDivider(this));

  m_content = new QStackedWidget(this);
  m_list = new QListView(m_content);
  m_list->setObjectName(QStringLiteral("extractMemberList"));
  m_list->setModel(new ArchiverExtractMemberListModel(session, m_list));
  m_list->setItemDelegate(new ArchiverMemberRowDelegate(m_list));
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::NoSelection);
  m_list->setFrameShape(QFrame::NoFrame);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_content->addWidget(m_list);
  auto* unavailable = new ToolsEmptyState(QStringLiteral("doc.questionmark"), QString(),
                                          QStringLiteral("Contents preview is unavailable for this archive."),
                                          std::nullopt, {}, m_content);
  unavailable->setObjectName(QStringLiteral("extractUnavailable"));
  unavailable->setContentsMargins(24, 24, 24, 24);
  m_content->addWidget(unavailable);
  column->addWidget(m_content, 1);

  for (auto signal : {&ExtractSession::archiveInfoChanged, &ExtractSession::extractAllMembersChanged,
                      &ExtractSession::assessWarningChanged})
    connect(&session, signal, this, &ArchiverExtractReviewStepView::refresh);
  // Rows change their look with the flag; the view repaints them.
  connect(&session, &ExtractSession::extractAllMembersChanged, m_list->viewport(), qOverload<>(&QWidget::update));
  refresh();
}

QString ArchiverExtractReviewStepView::countText() const { return m_count->text(); }
bool ArchiverExtractReviewStepView::showsUnavailableNotice() const { return m_content->currentIndex() == 1; }

void ArchiverExtractReviewStepView::refresh() {
  const ExtractSession& session = m_store.extractSession();
  const auto& info = session.archiveInfo();
  m_count->setText(contentsCountText(info ? info->memberCount : std::nullopt, info.has_value()));
  const bool listed = info && !info->members.isEmpty();
  m_extractAll->setHidden(!listed);
  m_extractAll->setChecked(session.extractAllMembers());
  m_warningText->setText(session.assessWarning().value_or(QString()));
  m_warning->setHidden(!session.assessWarning());
  m_content->setCurrentIndex(listed ? 0 : 1);
}
