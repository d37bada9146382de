#include "recording/overlays/views/multi_region_setup_dialog.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<MultiRegionSetupDialogWindow>& openSetupDialog() {
  static QPointer<MultiRegionSetupDialogWindow> dialog;
  return dialog;
}

QLineEdit* makeSetupNumberField(const QString& placeholder, QWidget* parent) {
  auto* field = new QLineEdit(QStringLiteral("1"), parent);
  field->setPlaceholderText(placeholder);
  field->setAlignment(Qt::AlignRight);
  field->setFixedWidth(72);
  field->setMinimumHeight(22);
  return field;
}

QWidget* makeSetupRow(const QString& label, QLineEdit* field, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* text = new QLabel(label, row);
  text->setTextFormat(Qt::PlainText);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  layout->addWidget(field, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return row;
}

}  // namespace

MultiRegionSetupDialogWindow::MultiRegionSetupDialogWindow(qint64 maxRegionCount, bool recordMicrophone, QWidget* parent)
    : QDialog(parent), m_rules(maxRegionCount, recordMicrophone) {
  setObjectName(QString::fromLatin1(kIdentifier));
  setWindowTitle(QStringLiteral("How many regions?"));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("How many regions?"), this);
  title->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* info = new QLabel(m_rules.informativeText(), this);
  info->setTextFormat(Qt::PlainText);
  info->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(info);

  auto* fields = new QWidget(this);
  fields->setFixedWidth(320);
  auto* rows = new QVBoxLayout(fields);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  m_countField = makeSetupNumberField(m_rules.countPlaceholder(), fields);
  rows->addWidget(makeSetupRow(QStringLiteral("Regions:"), m_countField, fields));
  if (recordMicrophone) {
    m_micField = makeSetupNumberField(QStringLiteral("1–1"), fields);
    rows->addWidget(makeSetupRow(QStringLiteral("Microphone for region:"), m_micField, fields));
  }
  fields->setMinimumHeight(56);
  layout->addWidget(fields);

  auto* buttons = new QDialogButtonBox(this);
  m_continue = buttons->addButton(QStringLiteral("Continue"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  m_continue->setDefault(true);
  m_continue->setAutoDefault(true);
  cancel->setAutoDefault(false);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(m_countField, &QLineEdit::textEdited, this, [this] { countEdited(false); });
  connect(m_countField, &QLineEdit::editingFinished, this, [this] { countEdited(true); });
  if (m_micField) {
    connect(m_micField, &QLineEdit::textEdited, this, [this] { micEdited(false); });
    connect(m_micField, &QLineEdit::editingFinished, this, [this] { micEdited(true); });
  }
  refreshMicField();
  updateContinueButton();
}

void MultiRegionSetupDialogWindow::replaceText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

void MultiRegionSetupDialogWindow::countEdited(bool commit) {
  replaceText(m_countField, m_rules.normalizedCount(m_countField->text(), commit));
  refreshMicField();
  updateContinueButton();
}

void MultiRegionSetupDialogWindow::micEdited(bool commit) {
  if (m_micField) replaceText(m_micField, m_rules.normalizedMic(m_micField->text(), commit));
  updateContinueButton();
}

void MultiRegionSetupDialogWindow::refreshMicField() {
  if (!m_micField) return;
  const MultiRegionSetupRules::MicField field = m_rules.refreshedMicField(m_micField->text());
  m_micField->setPlaceholderText(field.placeholder);
  replaceText(m_micField, field.text);
}

void MultiRegionSetupDialogWindow::updateContinueButton() {
  m_continue->setEnabled(m_rules.isAnswerValid(m_countField->text(), m_micField ? m_micField->text() : QString()));
}

namespace MultiRegionSetupDialog {

void run(qint64 maxRegionCount, std::function<void(Answer)> completion) {
  closeOpenDialog();
  auto* dialog = new MultiRegionSetupDialogWindow(maxRegionCount, AppSettings::shared().recordMicrophone());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  openSetupDialog() = dialog;
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, completion](int result) {
    if (openSetupDialog() == dialog) openSetupDialog() = nullptr;
    completion(result == QDialog::Accepted ? dialog->rules().answer() : Answer());
  });
  dialog->open();
  dialog->raise();
  dialog->activateWindow();
}

MultiRegionSetupDialogWindow* openDialog() { return openSetupDialog(); }

void closeOpenDialog() {
  if (QPointer<MultiRegionSetupDialogWindow> dialog = openSetupDialog()) dialog->reject();
}

}  // namespace MultiRegionSetupDialog
