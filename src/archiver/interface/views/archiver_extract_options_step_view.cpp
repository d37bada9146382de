#include "archiver/interface/views/archiver_extract_options_step_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/archiver_ql_preview_controller.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/extract_session.h"
#include "archiver/interface/views/archiver_password_field.h"
#include "archiver/interface/views/archiver_step_layout.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "ui/theme/views/themed_root.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

ArchiverExtractOptionsStepView::ArchiverExtractOptionsStepView(ArchiverStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
  QVBoxLayout* column = archiverStepColumn(this, 18);
  QWidget* content = column->parentWidget();

  auto* summary = new QWidget(content);
  auto* summaryRow = new QHBoxLayout(summary);
  summaryRow->setContentsMargins(0, 0, 0, 0);
  summaryRow->setSpacing(10);
  summaryRow->addWidget(new ToolsSymbolView(QStringLiteral("doc.zipper"), 24, summary));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  m_name = new ToolsLabel({}, ToolsTextStyle::callout, QFont::Medium, ToolsLabel::Foreground::primary, summary);
  m_name->setElideMode(Qt::ElideMiddle);
  m_name->setObjectName(QStringLiteral("extractArchiveName"));
  texts->addWidget(m_name);
  m_badge = new QLabel(summary);
  m_badge->setObjectName(QStringLiteral("extractKindBadge"));
  m_badge->setTextFormat(Qt::PlainText);
  m_badge->setContentsMargins(6, 2, 6, 2);
  QFont badgeFont = toolsFont(m_badge, ToolsTextStyle::caption, QFont::DemiBold);
  badgeFont.setPixelSize(9);
  m_badge->setFont(badgeFont);
  texts->addWidget(m_badge, 0, Qt::AlignLeft);
  summaryRow->addLayout(texts, 1);
  m_quickLook = new QPushButton(QStringLiteral("Preview"), summary);
  m_quickLook->setObjectName(QStringLiteral("extractQuickLook"));
  connect(m_quickLook, &QPushButton::clicked, this, [this] {
    const std::optional<QString> archive = m_store.extractSession().archiveURL();
    // An archive gone from disk since it was chosen is not shown.
    if (archive && QFileInfo(*archive).isFile()) ArchiverQLPreviewController::shared().preview(QUrl::fromLocalFile(*archive));
  });
  summaryRow->addWidget(m_quickLook);
  column->addWidget(summary);

  m_inspecting = new QWidget(content);
  auto* inspectingRow = new QHBoxLayout(m_inspecting);
  inspectingRow->setContentsMargins(0, 0, 0, 0);
  inspectingRow->setSpacing(8);
  auto* spinner = new QProgressBar(m_inspecting);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(60, 8);
  inspectingRow->addWidget(spinner);
  inspectingRow->addWidget(
      new ToolsLabel(QStringLiteral("Inspecting archive…"), ToolsTextStyle::caption, QFont::Normal,
                     ToolsLabel::Foreground::secondary, m_inspecting));
  inspectingRow->addStretch(1);
  column->addWidget(m_inspecting);

  m_passwordBlock = new QWidget(content);
  auto* passwordColumn = new QVBoxLayout(m_passwordBlock);
  passwordColumn->setContentsMargins(0, 0, 0, 0);
  passwordColumn->setSpacing(6);
  m_password = new ArchiverPasswordField(QStringLiteral("This archive is password protected"), m_passwordBlock);
  passwordColumn->addWidget(m_password);
  m_passwordError = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::primary, m_passwordBlock);
  m_passwordError->setObjectName(QStringLiteral("extractPasswordError"));
  passwordColumn->addWidget(m_passwordError);
  m_verify = new QPushButton(QStringLiteral("Verify Password"), m_passwordBlock);
  passwordColumn->addWidget(m_verify, 0, Qt::AlignLeft);
  column->addWidget(m_passwordBlock);
  ExtractSession* session = &store.extractSession();
  connect(m_password, &ArchiverPasswordField::passwordEdited, session, &ExtractSession::setPassword);
  connect(m_password, &ArchiverPasswordField::submitted, this, &ArchiverExtractOptionsStepView::verify);
  connect(m_verify, &QPushButton::clicked, this, &ArchiverExtractOptionsStepView::verify);

  m_warning = archiverWarningLabel(content, &m_warningText);
  column->addWidget(m_warning);
  column->addWidget(new ToolsLabel(QStringLiteral("Format, destination, and other options are in the Archiver menu."),
                                   ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::tertiary, content));
  column->addStretch(1);

  for (auto signal : {&ExtractSession::archiveURLChanged, &ExtractSession::passwordChanged,
                      &ExtractSession::needsPasswordChanged, &ExtractSession::passwordErrorChanged,
                      &ExtractSession::assessWarningChanged, &ExtractSession::archiveInfoChanged,
                      &ExtractSession::isInspectingChanged})
    connect(session, signal, this, &ArchiverExtractOptionsStepView::refresh);
  applyColours();
  refresh();
}

void ArchiverExtractOptionsStepView::applyColours() {
  QColor badgeFill = colorblindAdjustedColor(QColor(0, 122, 255));
  badgeFill.setAlphaF(0.18f);
  m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; }").arg(badgeFill.name(QColor::HexArgb)));
  m_passwordError->setColour(colorblindAdjustedColor(QColor(255, 59, 48)));
}

bool ArchiverExtractOptionsStepView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) applyColours();
  return QWidget::event(event);
}

void ArchiverExtractOptionsStepView::verify() {
  // A new turn of the event loop, so the field's own handling ends first.
  QPointer<ArchiverStore> store(&m_store);
  QTimer::singleShot(0, &m_store, [store] {
    if (store) store->extractWorkflow().inspect();
  });
}

QString ArchiverExtractOptionsStepView::archiveTitle() const {
  const std::optional<QString> archive = m_store.extractSession().archiveURL();
  return archive ? QFileInfo(*archive).fileName() : QStringLiteral("Archive");
}

QString ArchiverExtractOptionsStepView::badgeText() const {
  const ExtractSession& session = m_store.extractSession();
  std::optional<ArchiverSupportedArchive::Kind> kind;
  if (session.archiveInfo()) kind = session.archiveInfo()->kind;
  else if (session.archiveURL()) kind = ArchiverSupportedArchive::kind(*session.archiveURL());
  return kind ? ArchiverSupportedArchive::displayName(*kind) : QString();
}

bool ArchiverExtractOptionsStepView::showsInspecting() const { return !m_inspecting->isHidden(); }
bool ArchiverExtractOptionsStepView::showsPasswordBlock() const { return !m_passwordBlock->isHidden(); }

void ArchiverExtractOptionsStepView::refresh() {
  const ExtractSession& session = m_store.extractSession();
  m_name->setText(archiveTitle());
  const QString badge = badgeText();
  m_badge->setText(badge);
  m_badge->setHidden(badge.isEmpty());
  m_quickLook->setHidden(!session.archiveURL());
  m_inspecting->setHidden(!session.isInspecting());
  m_passwordBlock->setHidden(session.isInspecting() || !session.needsPassword());
  m_password->setPassword(session.password());
  m_passwordError->setText(session.passwordError().value_or(QString()));
  m_passwordError->setHidden(!session.passwordError());
  m_verify->setEnabled(!session.password().isEmpty());
  m_warningText->setText(session.assessWarning().value_or(QString()));
  m_warning->setHidden(!session.assessWarning());
}
