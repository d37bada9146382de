#include "archiver/interface/views/archiver_create_options_step_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "archiver/interface/archiver_store.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/views/archiver_create_item_list.h"
#include "archiver/interface/views/archiver_format_picker.h"
#include "archiver/interface/views/archiver_password_field.h"
#include "archiver/interface/views/archiver_segmented_picker.h"
#include "archiver/interface/views/archiver_step_layout.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_symbol_view.h"
#include "ui/theme/views/themed_root.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr ArchiveCompressionLevel kOptionLevels[] = {ArchiveCompressionLevel::none, ArchiveCompressionLevel::low,
                                                     ArchiveCompressionLevel::medium, ArchiveCompressionLevel::high};

// The staged list's frame: a one-point border of the secondary colour at 25 %, radius 8.
class ArchiverStagedListFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor border = toolsPalette(this).textSecondary;
    border.setAlphaF(0.25f);
    toolsStrokeInside(painter, QRectF(rect()), 8, border, 1);
  }
};

QWidget* optionCaptioned(const QString& caption, QWidget* parent, QVBoxLayout** column, int spacing = 4) {
  auto* section = new QWidget(parent);
  *column = new QVBoxLayout(section);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(spacing);
  if (!caption.isEmpty())
    (*column)->addWidget(new ToolsLabel(caption, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, section));
  return section;
}

}  // namespace

QString ArchiverCreateOptionsStepView::stagedItemsSummary(int count) {
  return count == 1 ? QStringLiteral("1 staged item") : QString::number(count) + QStringLiteral(" staged items");
}

QString ArchiverCreateOptionsStepView::compressionDescription(ArchiveCompressionLevel level) {
  switch (level) {
    case ArchiveCompressionLevel::none: return QStringLiteral("None — store only (fastest, largest)");
    case ArchiveCompressionLevel::low: return QStringLiteral("Low — light compression");
    case ArchiveCompressionLevel::medium: return QStringLiteral("Medium — balanced size and speed");
    case ArchiveCompressionLevel::high: return QStringLiteral("High — smaller archives (slower)");
  }
  return {};
}

QString ArchiverCreateOptionsStepView::passwordStatusText(const QString& password, const QString& confirmation) {
  if (password.isEmpty() && confirmation.isEmpty()) return {};
  if (password.isEmpty()) return QStringLiteral("Enter a password");
  if (confirmation.isEmpty()) return QStringLiteral("Repeat the password to continue");
  return password == confirmation ? QStringLiteral("Passwords match") : QStringLiteral("Passwords do not match");
}

ArchiverCreateOptionsStepView::ArchiverCreateOptionsStepView(ArchiverStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
  CreateSession& session = store.createSession();
  ArchiverStore* target = &store;
  QVBoxLayout* column = archiverStepColumn(this, 18);
  QWidget* content = column->parentWidget();

  // Staged items.
  QVBoxLayout* itemsColumn = nullptr;
  QWidget* items = optionCaptioned({}, content, &itemsColumn, 8);
  auto* itemsRow = new QHBoxLayout;
  m_summary = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, items);
  m_summary->setObjectName(QStringLiteral("stagedItemsSummary"));
  itemsRow->addWidget(m_summary);
  itemsRow->addStretch(1);
  auto* add = new QPushButton(QStringLiteral("Add Files…"), items);
  add->setObjectName(QStringLiteral("optionsAddFiles"));
  connect(add, &QPushButton::clicked, this, [target] { target->chooseItemsToArchive(); });
  itemsRow->addWidget(add);
  itemsColumn->addLayout(itemsRow);
  m_listFrame = new ArchiverStagedListFrame(items);
  auto* frameColumn = new QVBoxLayout(m_listFrame);
  frameColumn->setContentsMargins(1, 1, 1, 1);
  m_list = new ArchiverCreateItemListView(session, {10, 6, false}, m_listFrame);
  frameColumn->addWidget(m_list);
  itemsColumn->addWidget(m_listFrame);
  column->addWidget(items);

  // Archive name.
  QVBoxLayout* nameColumn = nullptr;
  QWidget* nameSection = optionCaptioned(QStringLiteral("Archive Name"), content, &nameColumn);
  m_name = new QLineEdit(nameSection);
  m_name->setPlaceholderText(QStringLiteral("Archive"));
  m_name->setAccessibleName(QStringLiteral("Archive name"));
  connect(m_name, &QLineEdit::textEdited, &session, &CreateSession::setArchiveBaseName);
  nameColumn->addWidget(m_name);
  column->addWidget(nameSection);

  // Format.
  QVBoxLayout* formatColumn = nullptr;
  QWidget* formatSection = optionCaptioned(QStringLiteral("Format"), content, &formatColumn);
  m_formats = new ArchiverFormatPicker(session.format(), [target](ArchiveFormat format) { target->setFormat(format); },
                                       formatSection);
  formatColumn->addWidget(m_formats);
  column->addWidget(formatSection);

  // Compression.
  QVBoxLayout* levelColumn = nullptr;
  QWidget* levelSection = optionCaptioned(QStringLiteral("Compression"), content, &levelColumn);
  m_levels = new ArchiverSegmentedPicker({QStringLiteral("None"), QStringLiteral("Low"), QStringLiteral("Medium"),
                                          QStringLiteral("High")},
                                         QStringLiteral("Archive compression level"), levelSection);
  connect(m_levels, &ArchiverSegmentedPicker::chosen, this,
          [target](int index) { target->setCompressionLevel(kOptionLevels[index]); });
  levelColumn->addWidget(m_levels);
  m_levelDescription = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::tertiary, levelSection);
  levelColumn->addWidget(m_levelDescription);
  column->addWidget(levelSection);

  // Password protection.
  QVBoxLayout* passwordColumn = nullptr;
  m_passwordSection = optionCaptioned({}, content, &passwordColumn, 8);
  m_encrypt = new QCheckBox(QStringLiteral("Encrypt with password"), m_passwordSection);
  connect(m_encrypt, &QCheckBox::clicked, this, [target](bool on) { target->setEncryptionEnabled(on); });
  passwordColumn->addWidget(m_encrypt);
  QVBoxLayout* encryptedColumn = nullptr;
  m_encryptedBlock = optionCaptioned({}, m_passwordSection, &encryptedColumn, 8);
  QVBoxLayout* methodColumn = nullptr;
  m_methodBlock = optionCaptioned(QStringLiteral("Encryption"), m_encryptedBlock, &methodColumn);
  m_methods = new ArchiverSegmentedPicker({QStringLiteral("AES-256"), QStringLiteral("ZipCrypto")},
                                          QStringLiteral("ZIP encryption method"), m_methodBlock);
  connect(m_methods, &ArchiverSegmentedPicker::chosen, this, [target](int index) {
    target->setZipEncryptionMethod(index == 0 ? ZipEncryptionMethod::aes256 : ZipEncryptionMethod::zipCrypto);
  });
  methodColumn->addWidget(m_methods);
  m_methodDescription = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::tertiary, m_methodBlock);
  methodColumn->addWidget(m_methodDescription);
  encryptedColumn->addWidget(m_methodBlock);
  m_password = new ArchiverPasswordField(QStringLiteral("Password"), m_encryptedBlock);
  m_confirm = new ArchiverPasswordField(QStringLiteral("Repeat Password"), m_encryptedBlock);
  connect(m_password, &ArchiverPasswordField::passwordEdited, &session, &CreateSession::setPassword);
  connect(m_confirm, &ArchiverPasswordField::passwordEdited, &session, &CreateSession::setPasswordConfirm);
  encryptedColumn->addWidget(m_password);
  encryptedColumn->addWidget(m_confirm);
  m_status = new QWidget(m_encryptedBlock);
  m_status->setObjectName(QStringLiteral("passwordStatus"));
  auto* statusRow = new QHBoxLayout(m_status);
  statusRow->setContentsMargins(0, 0, 0, 0);
  statusRow->setSpacing(4);
  m_statusSymbol = new ToolsSymbolView({}, 11, m_status);
  m_statusText = new ToolsLabel({}, ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary, m_status);
  statusRow->addWidget(m_statusSymbol);
  statusRow->addWidget(m_statusText, 1);
  encryptedColumn->addWidget(m_status);
  passwordColumn->addWidget(m_encryptedBlock);
  column->addWidget(m_passwordSection);
  column->addStretch(1);

  for (auto signal : {&CreateSession::itemsChanged, &CreateSession::archiveBaseNameChanged, &CreateSession::formatChanged,
                      &CreateSession::compressionLevelChanged, &CreateSession::encryptionEnabledChanged,
                      &CreateSession::passwordChanged, &CreateSession::passwordConfirmChanged,
                      &CreateSession::zipEncryptionMethodChanged})
    connect(&session, signal, this, &ArchiverCreateOptionsStepView::refresh);
  refresh();
}

bool ArchiverCreateOptionsStepView::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType()) refresh();  // the status colours
  return QWidget::event(event);
}

QString ArchiverCreateOptionsStepView::shownPasswordStatus() const {
  return m_status->isHidden() ? QString() : m_statusText->text();
}
bool ArchiverCreateOptionsStepView::showsPasswordSection() const { return !m_passwordSection->isHidden(); }
bool ArchiverCreateOptionsStepView::showsMethodBlock() const {
  return showsPasswordSection() && !m_encryptedBlock->isHidden() && !m_methodBlock->isHidden();
}
bool ArchiverCreateOptionsStepView::showsItemList() const { return !m_listFrame->isHidden(); }

void ArchiverCreateOptionsStepView::refresh() {
  const CreateSession& session = m_store.createSession();
  const int count = int(session.items().size());
  m_summary->setText(stagedItemsSummary(count));
  m_listFrame->setHidden(count == 0);
  // The list shows every row; the step itself scrolls.
  if (count > 0) {
    const int rowHeight = m_list->sizeHintForRow(0);
    m_list->setFixedHeight(rowHeight * count);
  }
  if (m_name->text() != session.archiveBaseName()) m_name->setText(session.archiveBaseName());
  m_formats->setSelection(session.format());
  int levelIndex = 0;
  for (int i = 0; i < 4; ++i)
    if (kOptionLevels[i] == session.compressionLevel()) levelIndex = i;
  m_levels->setSelectedIndex(levelIndex);
  m_levelDescription->setText(compressionDescription(session.compressionLevel()));

  const bool tar = session.format() == ArchiveFormat::tar;
  m_passwordSection->setHidden(tar);
  m_encrypt->setChecked(session.encryptionEnabled());
  m_encryptedBlock->setHidden(!session.encryptionEnabled());
  m_methodBlock->setHidden(session.format() != ArchiveFormat::zip);
  const bool aes = session.zipEncryptionMethod() == ZipEncryptionMethod::aes256;
  m_methods->setSelectedIndex(aes ? 0 : 1);
  m_methodDescription->setText(aes ? QStringLiteral("Strong AES-256 encryption")
                                   : QStringLiteral("Legacy ZIP encryption (broader compatibility)"));
  m_password->setPassword(session.password());
  m_confirm->setPassword(session.passwordConfirm());

  const QString status = passwordStatusText(session.password(), session.passwordConfirm());
  m_status->setHidden(status.isEmpty());
  m_statusText->setText(status);
  if (status == QLatin1String("Enter a password")) {
    m_statusSymbol->setSymbol(QStringLiteral("exclamationmark.circle"));
    m_statusSymbol->setColour(colorblindAdjustedColor(QColor(255, 149, 0)));
    m_statusText->setColour(colorblindAdjustedColor(QColor(255, 149, 0)));
  } else if (status == QLatin1String("Repeat the password to continue")) {
    m_statusSymbol->setSymbol(QStringLiteral("exclamationmark.circle"));
    m_statusSymbol->setColour(std::nullopt);
    m_statusText->setColour(std::nullopt);
  } else if (status == QLatin1String("Passwords do not match")) {
    m_statusSymbol->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_statusSymbol->setColour(colorblindAdjustedColor(QColor(255, 59, 48)));
    m_statusText->setColour(colorblindAdjustedColor(QColor(255, 59, 48)));
  } else {
    m_statusSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
    m_statusSymbol->setColour(colorblindAdjustedColor(QColor(52, 199, 89)));
    m_statusText->setColour(colorblindAdjustedColor(QColor(52, 199, 89)));
  }
}
