#include "archiver/interface/views/archiver_compose_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_create_options_step_view.h"
#include "archiver/interface/views/archiver_create_review_step_view.h"
#include "archiver/interface/views/archiver_extract_options_step_view.h"
#include "archiver/interface/views/archiver_extract_review_step_view.h"
#include "archiver/interface/views/archiver_step_layout.h"
#include "ui/kit/views/tools_label.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/themed_root.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

QString ArchiverComposeView::titleText(ArchiverComposeMode mode) {
  return mode == ArchiverComposeMode::create ? QStringLiteral("Create Archive") : QStringLiteral("Extract Archive");
}

QString ArchiverComposeView::stepText(ArchiverComposeMode mode, ArchiverComposeStep step) {
  if (step == ArchiverComposeStep::options) return QStringLiteral("Step 1 of 2 — Options");
  return mode == ArchiverComposeMode::create ? QStringLiteral("Step 2 of 2 — Review files")
                                             : QStringLiteral("Step 2 of 2 — Review contents");
}

QString ArchiverComposeView::backLabel(ArchiverComposeStep step) {
  return step == ArchiverComposeStep::options ? QStringLiteral("Cancel") : QStringLiteral("Back to options");
}

QString ArchiverComposeView::forwardLabel(ArchiverComposeMode mode, ArchiverComposeStep step) {
  if (mode == ArchiverComposeMode::create)
    return step == ArchiverComposeStep::options ? QStringLiteral("Review files") : QStringLiteral("Create archive");
  return step == ArchiverComposeStep::options ? QStringLiteral("Review contents") : QStringLiteral("Extract archive");
}

ArchiverComposeView::ArchiverComposeView(ArchiverStore& store, ArchiverComposeMode mode, ArchiverComposeStep step,
                                         QWidget* parent)
    : QWidget(parent), m_store(store), m_mode(mode), m_step(step) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(8);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new ToolsLabel(titleText(mode), ToolsTextStyle::headline, QFont::DemiBold, ToolsLabel::Foreground::primary, header);
  title->setObjectName(QStringLiteral("composeTitle"));
  auto* stepLine = new ToolsLabel(stepText(mode, step), ToolsTextStyle::caption, QFont::Normal,
                                  ToolsLabel::Foreground::secondary, header);
  stepLine->setObjectName(QStringLiteral("composeStep"));
  titles->addWidget(title);
  titles->addWidget(stepLine);
  row->addLayout(titles);
  row->addStretch(1);
  row->addSpacing(12);
  const QColor accent = colorblindAdjustedColor(QColor(0, 122, 255));
  m_back = new ArchiverCompactIconButton(QStringLiteral("chevron.left"), header);
  m_back->setProminent(false);
  m_back->setAccent(accent);
  m_back->setToolTip(backLabel(step));
  m_back->setAccessibleName(backLabel(step));
  m_forward = new ArchiverCompactIconButton(QStringLiteral("chevron.right"), header);
  m_forward->setProminent(true);
  m_forward->setAccent(accent);
  m_forward->setToolTip(forwardLabel(mode, step));
  m_forward->setAccessibleName(forwardLabel(mode, step));
  m_forward->setGraphicsEffect(new QGraphicsOpacityEffect(m_forward));
  row->addWidget(m_back);
  row->addWidget(m_forward);
  column->addWidget(header);
  column->addWidget(archiverDivider(this));

  if (mode == ArchiverComposeMode::create)
    m_content = step == ArchiverComposeStep::options ? static_cast<QWidget*>(new ArchiverCreateOptionsStepView(store, this))
                                                     : new ArchiverCreateReviewStepView(store, this);
  else
    m_content = step == ArchiverComposeStep::options ? static_cast<QWidget*>(new ArchiverExtractOptionsStepView(store, this))
                                                     : new ArchiverExtractReviewStepView(store, this);
  column->addWidget(m_content, 1);

  ArchiverStore* target = &store;
  connect(m_back, &QAbstractButton::clicked, this, [target] {
    if (target->selectedMode() == ArchiverMode::extract) target->extractWorkflow().goBack();
    else target->createWorkflow().goBack();
  });
  connect(m_forward, &QAbstractButton::clicked, this, [target] {
    if (target->selectedMode() == ArchiverMode::extract) target->extractWorkflow().advance();
    else target->createWorkflow().advance();
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [target] { target->cancelCompose(); });

  // Whatever changes what the workflow would accept.
  CreateSession& create = store.createSession();
  for (auto signal : {&CreateSession::itemsChanged, &CreateSession::archiveBaseNameChanged,
                      &CreateSession::encryptionEnabledChanged, &CreateSession::passwordChanged,
                      &CreateSession::passwordConfirmChanged})
    connect(&create, signal, this, &ArchiverComposeView::refreshForward);
  ExtractSession& extract = store.extractSession();
  for (auto signal : {&ExtractSession::archiveURLChanged, &ExtractSession::archiveInfoChanged,
                      &ExtractSession::isInspectingChanged, &ExtractSession::needsPasswordChanged})
    connect(&extract, signal, this, &ArchiverComposeView::refreshForward);
  connect(&store, &ArchiverStore::viewStateChanged, this, &ArchiverComposeView::refreshForward);
  connect(&store, &ArchiverStore::selectedModeChanged, this, &ArchiverComposeView::refreshForward);
  refreshForward();
}

bool ArchiverComposeView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) {
    const QColor accent = colorblindAdjustedColor(QColor(0, 122, 255));
    m_back->setAccent(accent);
    m_forward->setAccent(accent);
  }
  return QWidget::event(event);
}

bool ArchiverComposeView::canAdvance() const {
  return m_store.selectedMode() == ArchiverMode::extract ? m_store.extractWorkflow().canAdvance()
                                                         : m_store.createWorkflow().canAdvance();
}

double ArchiverComposeView::forwardOpacity() const {
  const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_forward->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

void ArchiverComposeView::refreshForward() {
  const bool can = canAdvance();
  m_forward->setEnabled(can);
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_forward->graphicsEffect())) effect->setOpacity(can ? 1.0 : 0.4);
}
