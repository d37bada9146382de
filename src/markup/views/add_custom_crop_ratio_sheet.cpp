#include "markup/views/add_custom_crop_ratio_sheet.h"

#include "markup/crop_size_draft.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddCustomCropRatioSheet::AddCustomCropRatioSheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("addCustomCropRatioSheet"));
  setWindowTitle(tr("Add Custom Ratio"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(260);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  auto* title = new QLabel(tr("Add Custom Ratio"), this);
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = title->font();
  titleFont.setPixelSize(14);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title);

  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  m_width = new QLineEdit(this);
  m_width->setPlaceholderText(tr("Width"));
  m_width->setFixedWidth(80);
  m_height = new QLineEdit(this);
  m_height->setPlaceholderText(tr("Height"));
  m_height->setFixedWidth(80);
  fields->addWidget(m_width);
  fields->addWidget(new QLabel(QStringLiteral(":"), this));
  fields->addWidget(m_height);
  fields->addStretch();
  column->addLayout(fields);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setAutoDefault(false);
  m_add = new QPushButton(tr("Add"), this);
  m_add->setDefault(true);
  m_add->setEnabled(false);
  buttons->addWidget(cancel);
  buttons->addWidget(m_add);
  column->addLayout(buttons);

  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_add, &QPushButton::clicked, this, [this] {
    if (ratio()) accept();
  });
  const auto refresh = [this] { m_add->setEnabled(ratio().has_value()); };
  connect(m_width, &QLineEdit::textChanged, this, refresh);
  connect(m_height, &QLineEdit::textChanged, this, refresh);
  m_width->setFocus();
}

std::optional<CustomCropRatio> AddCustomCropRatioSheet::parsedRatio(const QString& widthText, const QString& heightText) {
  const std::optional<qint64> width = CropSizeDraft::parseWholeNumber(widthText);
  const std::optional<qint64> height = CropSizeDraft::parseWholeNumber(heightText);
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return CustomCropRatio{*width, *height};
}

std::optional<CustomCropRatio> AddCustomCropRatioSheet::ratio() const {
  return parsedRatio(m_width->text(), m_height->text());
}
