#include "archiver/interface/views/archiver_workspace_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/views/archiver_compose_view.h"
#include "ui/controls/views/quillora_file_drop_zone.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "ui/kit/views/tools_progress_block.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The highlight over the main area while a drag hovers: the secondary colour at 6 %, clicks pass.
class ArchiverDropVeil : public QWidget {
 public:
  explicit ArchiverDropVeil(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor veil = toolsPalette(this).textSecondary;
    veil.setAlphaF(0.06f);
    painter.fillRect(rect(), veil);
  }
};

// The main area keeps its veil over whatever page it shows.
class ArchiverMainArea : public QWidget {
 public:
  using QWidget::QWidget;
  QWidget* veil = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (veil) veil->setGeometry(rect());
  }
};

// A question row: the text with its symbol, then the buttons, on the accent at 10 %.
class ArchiverPromptRow : public QWidget {
 public:
  ArchiverPromptRow(const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_accent;
    fill.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
  }

 private:
  QColor m_accent;
};

QHBoxLayout* workspacePromptLayout(QWidget* row, const QString& symbol, QLabel** text) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  layout->addWidget(new ToolsSymbolView(symbol, 13, row));
  *text = new ToolsLabel({}, ToolsTextStyle::callout, QFont::Normal, ToolsLabel::Foreground::primary, row);
  layout->addWidget(*text);
  layout->addStretch(1);
  return layout;
}

}  // namespace

QString ArchiverWorkspaceView::percentageText(double fraction) {
  return QString::number(ToolsProgressBlock::percentage(fraction)) + QLatin1Char('%');
}

ArchiverWorkspaceView::ArchiverWorkspaceView(ArchiverStore& store, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_store(store), m_accent(accent) {
  ArchiverStore* target = &store;
  store.setPanelHost(this);
  // A window closed or minimised mid-operation (or Media Studio's other mode on show) leaves the
  // operation running: its end is then told in a desktop notice.
  QPointer<ArchiverWorkspaceView> shown(this);
  store.setPresentedQuery([shown] { return shown && shown->isVisible() && !shown->window()->isMinimized(); });
  auto* column = new QVBoxLayout(this);
  column->setSpacing(16);

  m_switcher = new ToolsModeSwitcher({{int(ArchiverMode::create), QStringLiteral("Create Archive"), accent},
                                      {int(ArchiverMode::extract), QStringLiteral("Extract Archive"), accent}},
                                     int(store.selectedMode()), QStringLiteral("Archiver mode"),
                                     ToolsModeSwitcherPlacement::archiverHeader, this);
  connect(m_switcher, &ToolsModeSwitcher::selectionChosen, this, [this, target](int key) {
    target->selectMode(ArchiverMode(key));
    m_switcher->setSelection(int(target->selectedMode()));  // refused while operating
  });
  column->addWidget(m_switcher, 0, Qt::AlignHCenter);

  m_ambiguous = new ArchiverPromptRow(accent, this);
  m_ambiguous->setObjectName(QStringLiteral("ambiguousDropPrompt"));
  QLabel* ambiguousText = nullptr;
  QHBoxLayout* ambiguousRow = workspacePromptLayout(m_ambiguous, QStringLiteral("arrow.triangle.branch"), &ambiguousText);
  ambiguousText->setText(QStringLiteral("The drop contains archives and other files."));
  auto* asCreate = new QPushButton(QStringLiteral("Create Archive"), m_ambiguous);
  auto* asExtract = new QPushButton(QStringLiteral("Extract Archive"), m_ambiguous);
  auto* ambiguousCancel = new QPushButton(QStringLiteral("Cancel"), m_ambiguous);
  ambiguousRow->addWidget(asCreate);
  ambiguousRow->addWidget(asExtract);
  ambiguousRow->addWidget(ambiguousCancel);
  connect(asCreate, &QPushButton::clicked, this, [target] { target->resolveAmbiguousDrop(ArchiverMode::create); });
  connect(asExtract, &QPushButton::clicked, this, [target] { target->resolveAmbiguousDrop(ArchiverMode::extract); });
  connect(ambiguousCancel, &QPushButton::clicked, this, [target] { target->clearAmbiguousDrop(); });
  column->addWidget(m_ambiguous);

  m_split = new ArchiverPromptRow(accent, this);
  m_split->setObjectName(QStringLiteral("splitCombinePrompt"));
  QHBoxLayout* splitRow = workspacePromptLayout(m_split, QStringLiteral("link"), &m_splitText);
  auto* combine = new QPushButton(QStringLiteral("Combine"), m_split);
  combine->setDefault(false);
  auto* splitCancel = new QPushButton(QStringLiteral("Cancel"), m_split);
  splitRow->addWidget(combine);
  splitRow->addWidget(splitCancel);
  connect(combine, &QPushButton::clicked, this, [target] { target->confirmPendingSplitCombine(); });
  connect(splitCancel, &QPushButton::clicked, this, [target] { target->cancelPendingSplitCombine(); });
  column->addWidget(m_split);

  auto* main = new ArchiverMainArea(this);
  m_main = main;
  m_main->setObjectName(QStringLiteral("archiverMainArea"));
  auto* mainLayout = new QVBoxLayout(m_main);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  m_pages = new QStackedWidget(m_main);
  mainLayout->addWidget(m_pages);

  // Drop prompt.
  m_dropPrompt = new QWidget(m_pages);
  auto* dropColumn = new QVBoxLayout(m_dropPrompt);
  dropColumn->setContentsMargins(32, 0, 32, 0);
  dropColumn->setSpacing(14);
  dropColumn->addStretch(1);
  m_dropSymbol = new ToolsSymbolView(QStringLiteral("archivebox"), 52, m_dropPrompt);
  dropColumn->addWidget(m_dropSymbol, 0, Qt::AlignHCenter);
  m_dropTitle = new ToolsLabel({}, ToolsTextStyle::title3, QFont::Medium, ToolsLabel::Foreground::primary, m_dropPrompt);
  m_dropTitle->setAlignment(Qt::AlignHCenter);
  m_dropSubtitle = new ToolsLabel({}, ToolsTextStyle::body, QFont::Normal, ToolsLabel::Foreground::secondary, m_dropPrompt);
  m_dropSubtitle->setAlignment(Qt::AlignHCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(6);
  titles->addWidget(m_dropTitle);
  titles->addWidget(m_dropSubtitle);
  dropColumn->addLayout(titles);
  auto* browse = new QPushButton(QStringLiteral("Browse…"), m_dropPrompt);
  browse->setObjectName(QStringLiteral("archiverBrowse"));
  browse->setMinimumHeight(32);
  connect(browse, &QPushButton::clicked, this, [target] {
    if (target->selectedMode() == ArchiverMode::extract) target->chooseArchivesToExtract();
    else target->chooseItemsToArchive();
  });
  dropColumn->addWidget(browse, 0, Qt::AlignHCenter);
  dropColumn->addStretch(1);
  m_pages->addWidget(m_dropPrompt);

  // Compose.
  m_composeHolder = new QWidget(m_pages);
  auto* composeLayout = new QVBoxLayout(m_composeHolder);
  composeLayout->setContentsMargins(0, 0, 0, 0);
  m_pages->addWidget(m_composeHolder);

  // Progress.
  m_progress = new QWidget(m_pages);
  m_progress->setObjectName(QStringLiteral("archiverProgress"));
  auto* progressColumn = new QVBoxLayout(m_progress);
  progressColumn->setSpacing(16);
  progressColumn->addStretch(1);
  m_progressSymbol = new ToolsSymbolView(QStringLiteral("archivebox"), 42, m_progress);
  m_progressSymbol->setColour(accent);
  progressColumn->addWidget(m_progressSymbol, 0, Qt::AlignHCenter);
  m_progressStatus = new ToolsLabel({}, ToolsTextStyle::title3, QFont::DemiBold, ToolsLabel::Foreground::primary, m_progress);
  m_progressStatus->setAlignment(Qt::AlignHCenter);
  progressColumn->addWidget(m_progressStatus);
  m_progressBar = new QProgressBar(m_progress);
  m_progressBar->setRange(0, 1000);
  m_progressBar->setTextVisible(false);
  m_progressBar->setMaximumWidth(420);
  progressColumn->addWidget(m_progressBar, 0, Qt::AlignHCenter);
  m_progressPercent = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, m_progress);
  m_progressPercent->setAlignment(Qt::AlignHCenter);
  progressColumn->addWidget(m_progressPercent);
  m_progressItem = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, m_progress);
  m_progressItem->setElideMode(Qt::ElideMiddle);
  m_progressItem->setAlignment(Qt::AlignHCenter);
  progressColumn->addWidget(m_progressItem);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), m_progress);
  connect(m_cancel, &QPushButton::clicked, this, [target] { target->cancelActiveOperation(); });
  progressColumn->addWidget(m_cancel, 0, Qt::AlignHCenter);
  progressColumn->addStretch(1);
  m_pages->addWidget(m_progress);
  m_cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  m_cancelKey->setContext(Qt::WindowShortcut);
  m_cancelKey->setEnabled(false);
  connect(m_cancelKey, &QShortcut::activated, this, [this] {
    if (m_cancel->isEnabled()) m_store.cancelActiveOperation();
  });

  // Success.
  m_success = new QWidget(m_pages);
  auto* successColumn = new QVBoxLayout(m_success);
  successColumn->setSpacing(14);
  successColumn->addStretch(1);
  m_successCheck = new ToolsSymbolView(QStringLiteral("checkmark.circle.fill"), 48, m_success);
  m_successCheck->setColour(colorblindAdjustedColor(QColor(52, 199, 89)));
  successColumn->addWidget(m_successCheck, 0, Qt::AlignHCenter);
  m_successMessage = new ToolsLabel({}, ToolsTextStyle::title3, QFont::DemiBold, ToolsLabel::Foreground::primary, m_success);
  m_successMessage->setAlignment(Qt::AlignHCenter);
  successColumn->addWidget(m_successMessage);
  auto* again = new ToolsLabel(QStringLiteral("You can drop another item at any time."), ToolsTextStyle::body,
                               QFont::Normal, ToolsLabel::Foreground::secondary, m_success);
  again->setAlignment(Qt::AlignHCenter);
  successColumn->addWidget(again);
  successColumn->addStretch(1);
  m_pages->addWidget(m_success);

  m_veil = new ArchiverDropVeil(m_main);
  main->veil = m_veil;
  m_veil->hide();
  column->addWidget(m_main, 1);

  QPointer<ArchiverStore> guarded(&store);
  m_dropZone = new QuilloraFileDropZone(m_main, [guarded](const QList<QUrl>& urls) {
    const QStringList paths = QuilloraFileDropZone::localPaths(urls);
    if (paths.isEmpty()) return;
    // Handled on the next turn, once the drag machinery is done with this event.
    QTimer::singleShot(0, guarded.data(), [guarded, paths] {
      if (guarded) guarded->handleDrop(paths);
    });
  });
  m_dropZone->setLocalFilesOnly(true);
  connect(m_dropZone, &QuilloraFileDropZone::targetedChanged, this, &ArchiverWorkspaceView::setDropTargeted);

  connect(&store, &ArchiverStore::viewStateChanged, this, &ArchiverWorkspaceView::refresh);
  connect(&store, &ArchiverStore::selectedModeChanged, this, &ArchiverWorkspaceView::refresh);
  connect(&store, &ArchiverStore::ambiguousDropChanged, this, &ArchiverWorkspaceView::refreshPrompts);
  connect(&store, &ArchiverStore::pendingSplitCombineChanged, this, &ArchiverWorkspaceView::refreshPrompts);
  refreshPrompts();
  refresh();
}

bool ArchiverWorkspaceView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType())
    m_successCheck->setColour(colorblindAdjustedColor(QColor(52, 199, 89)));
  return QWidget::event(event);
}

void ArchiverWorkspaceView::setDropTargeted(bool targeted) {
  if (m_dropTargeted == targeted) return;
  m_dropTargeted = targeted;
  const ArchiverDropViewState state = m_store.activeViewState();
  if (state.isIdle() || state.isDragOver()) m_store.setDropTargeted(targeted);
  refresh();
}

void ArchiverWorkspaceView::refreshPrompts() {
  m_ambiguous->setHidden(!m_store.ambiguousDrop());
  if (const auto& set = m_store.pendingSplitCombine()) {
    m_splitText->setText(QStringLiteral("Combine %1 split parts into “%2”?").arg(set->partURLs.size()).arg(set->outputBaseName));
    m_split->show();
  } else {
    m_split->hide();
  }
}

double ArchiverWorkspaceView::dropSymbolOpacity() const {
  return m_dropTargeted || m_store.activeViewState().isDragOver() ? 0.95 : 0.82;
}

QString ArchiverWorkspaceView::shownPage() const {
  QWidget* page = m_pages->currentWidget();
  if (page == m_composeHolder) return QStringLiteral("compose");
  if (page == m_progress) return QStringLiteral("progress");
  if (page == m_success) return QStringLiteral("success");
  return QStringLiteral("drop");
}

QString ArchiverWorkspaceView::progressPercentageText() const { return m_progressPercent->text(); }

void ArchiverWorkspaceView::showProgress(const ArchiverProgress& progress) {
  m_progressSymbol->setSymbol(progress.operation == ArchiveOperation::extract ? QStringLiteral("doc.zipper")
                                                                               : QStringLiteral("archivebox"));
  m_progressStatus->setText(progress.statusMessage);
  const double fraction = std::isfinite(progress.fraction) ? std::clamp(progress.fraction, 0.0, 1.0) : 0.0;
  m_progressBar->setValue(int(std::round(fraction * 1000)));
  m_progressPercent->setText(percentageText(progress.fraction));
  const QString item = progress.currentItemName.value_or(QString());
  m_progressItem->setText(item);
  m_progressItem->setHidden(!progress.currentItemName);
  const bool canCancel = m_store.selectedMode() == ArchiverMode::extract ? m_store.extractWorkflow().canCancel()
                                                                         : m_store.createWorkflow().canCancel();
  m_cancel->setEnabled(canCancel);
}

void ArchiverWorkspaceView::refresh() {
  const ArchiverDropViewState state = m_store.activeViewState();
  const bool atRest = state.isIdle() || state.isDragOver();
  m_switcher->setVisible(atRest);
  m_switcher->setEnabled(!m_store.isOperating());
  m_switcher->setSelection(int(m_store.selectedMode()));

  bool dropTarget = atRest;
  if (const auto* composing = state.composingValue()) {
    dropTarget = composing->mode == ArchiverComposeMode::create;
    if (!m_compose || m_compose->mode() != composing->mode || m_compose->step() != composing->step) {
      // The old step may be the one whose button brought us here: it goes once that click is done.
      if (m_compose) {
        m_compose->hide();
        m_compose->deleteLater();
      }
      m_compose = new ArchiverComposeView(m_store, composing->mode, composing->step, m_composeHolder);
      m_composeHolder->layout()->addWidget(m_compose);
      m_compose->show();
    }
    m_pages->setCurrentWidget(m_composeHolder);
  } else {
    if (m_compose) {
      m_compose->hide();
      m_compose->deleteLater();
    }
    m_compose = nullptr;
    if (const ArchiverProgress* progress = state.progress()) {
      showProgress(*progress);
      m_pages->setCurrentWidget(m_progress);
    } else if (state.isSuccess()) {
      m_successMessage->setText(state.successMessage());
      m_pages->setCurrentWidget(m_success);
    } else {
      const bool extract = m_store.selectedMode() == ArchiverMode::extract;
      m_dropSymbol->setSymbol(extract ? QStringLiteral("doc.zipper") : QStringLiteral("archivebox"));
      m_dropTitle->setText(extract ? QStringLiteral("Drag & Drop an archive here")
                                   : QStringLiteral("Drag & Drop files or folders here"));
      m_dropSubtitle->setText(extract ? QStringLiteral("to preview and extract") : QStringLiteral("to create an archive"));
      m_dropPrompt->setAccessibleName(m_dropTitle->text() + QLatin1Char(' ') + m_dropSubtitle->text());
      m_dropSymbol->setSymbolOpacity(dropSymbolOpacity());
      m_pages->setCurrentWidget(m_dropPrompt);
    }
  }
  m_cancelKey->setEnabled(state.isOperating());
  m_dropZone->setEnabled(dropTarget);
  const bool highlighted = dropTarget && (m_dropTargeted || state.isDragOver());
  m_veil->setVisible(highlighted);
  if (highlighted) m_veil->raise();
}
