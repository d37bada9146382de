#include "markup/views/crop_toolbar.h"

#include "markup/views/add_custom_crop_ratio_sheet.h"
#include "markup/views/crop_size_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

CropToolbar::CropToolbar(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_customRatios(CustomCropRatioList::load(defaults)) {
  setObjectName(QStringLiteral("cropToolbar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(12);

  auto* badge = new QLabel(QStringLiteral("✂"), this);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(28, 24);
  badge->setStyleSheet(QStringLiteral("QLabel { background: palette(highlight); color: white; border-radius: 6px;"
                                      " font-weight: 600; font-size: 14px; }"));
  row->addWidget(badge);

  m_presetButton = new QToolButton(this);
  m_presetButton->setObjectName(QStringLiteral("cropPresetButton"));
  m_presetButton->setPopupMode(QToolButton::InstantPopup);
  m_presetButton->setAutoRaise(true);
  m_presetButton->setFixedWidth(180);
  m_presetButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_menu = new QMenu(this);
  m_presetButton->setMenu(m_menu);
  connect(m_menu, &QMenu::aboutToShow, this, &CropToolbar::rebuildMenu);
  row->addWidget(m_presetButton);

  m_widthField = makeCropSizeField(tr("Width in pixels"), 60, this);
  m_widthField->setObjectName(QStringLiteral("cropWidthField"));
  m_heightField = makeCropSizeField(tr("Height in pixels"), 60, this);
  m_heightField->setObjectName(QStringLiteral("cropHeightField"));
  row->addWidget(m_widthField);
  row->addWidget(makeCropHintLabel(QStringLiteral("×"), 12, this));
  row->addWidget(m_heightField);
  row->addWidget(makeCropHintLabel(tr("px"), 11, this));
  // Return and leaving the field both apply what was typed.
  connect(m_widthField, &QLineEdit::editingFinished, this, [this] { commitDraft(CropSizeDraft::Field::width); });
  connect(m_heightField, &QLineEdit::editingFinished, this, [this] { commitDraft(CropSizeDraft::Field::height); });

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(20);
  row->addWidget(divider);

  m_rotate = new QToolButton(this);
  m_rotate->setObjectName(QStringLiteral("cropRotateButton"));
  m_rotate->setText(QStringLiteral("⟲"));
  m_rotate->setAutoRaise(true);
  m_rotate->setFixedSize(28, 24);
  connect(m_rotate, &QToolButton::clicked, this, &CropToolbar::rotateRequested);
  row->addWidget(m_rotate);
  m_flip = new QToolButton(this);
  m_flip->setObjectName(QStringLiteral("cropFlipButton"));
  m_flip->setText(QStringLiteral("⇋"));
  m_flip->setAutoRaise(true);
  m_flip->setFixedSize(28, 24);
  connect(m_flip, &QToolButton::clicked, this, &CropToolbar::flipRequested);
  row->addWidget(m_flip);
  setCanTransformImage(true);

  row->addStretch();
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, &CropToolbar::cancelRequested);
  row->addWidget(m_cancel);
  m_apply = new QPushButton(tr("Apply"), this);
  m_apply->setDefault(true);
  connect(m_apply, &QPushButton::clicked, this, &CropToolbar::commitRequested);
  row->addWidget(m_apply);

  m_presetButton->setText(currentLabel());
}

void CropToolbar::setState(CropPreset preset, std::optional<CustomCropRatio> selectedCustom, const QRectF& cropRect) {
  m_preset = preset;
  m_selectedCustom = selectedCustom;
  const bool rectChanged = cropRect != m_cropRect;
  m_cropRect = cropRect;
  m_presetButton->setText(currentLabel());
  // A field being typed in keeps its text.
  if (rectChanged || m_widthField->text().isEmpty()) syncDrafts();
}

void CropToolbar::setCanTransformImage(bool can) {
  m_rotate->setEnabled(can);
  m_flip->setEnabled(can);
  m_rotate->setToolTip(can ? tr("Rotate 90° counter-clockwise") : tr("Rotate is disabled while annotations are present"));
  m_flip->setToolTip(can ? tr("Flip horizontally") : tr("Flip is disabled while annotations are present"));
}

QString CropToolbar::currentLabel() const {
  return m_selectedCustom ? m_selectedCustom->displayText() : CropPresets::title(m_preset);
}

std::optional<double> CropToolbar::currentAspectRatio() const {
  if (m_selectedCustom) return m_selectedCustom->aspectRatio();
  return CropPresets::aspectRatio(m_preset, m_imageSize);
}

void CropToolbar::selectPreset(CropPreset preset) {
  emit customChosen(std::nullopt);
  emit presetChosen(preset);
}

void CropToolbar::addCustomRatio(const CustomCropRatio& ratio) {
  if (!m_customRatios.items.contains(ratio)) {
    m_customRatios.items.append(ratio);
    storeCustomRatios();
  }
  emit customChosen(ratio);
}

void CropToolbar::removeCustomRatio(const CustomCropRatio& ratio) {
  m_customRatios.items.removeAll(ratio);
  storeCustomRatios();
  if (m_selectedCustom == ratio) emit customChosen(std::nullopt);
}

void CropToolbar::storeCustomRatios() { m_customRatios.save(m_defaults); }

void CropToolbar::syncDrafts() {
  if (!m_widthField->hasFocus()) m_widthField->setText(CropSizeDraft::draftText(m_cropRect.width()));
  if (!m_heightField->hasFocus()) m_heightField->setText(CropSizeDraft::draftText(m_cropRect.height()));
}

void CropToolbar::commitDraft(CropSizeDraft::Field field) {
  const QRectF rect = CropSizeDraft::commit(field, m_widthField->text(), m_heightField->text(), m_cropRect,
                                            m_imageSize, currentAspectRatio());
  m_cropRect = rect;
  m_widthField->setText(CropSizeDraft::draftText(rect.width()));
  m_heightField->setText(CropSizeDraft::draftText(rect.height()));
  emit cropRectEdited(rect);
}

void CropToolbar::rebuildMenu() {
  m_menu->clear();
  for (CropPreset preset : CropPresets::allCases()) {
    QAction* action = m_menu->addAction(CropPresets::title(preset));
    action->setCheckable(true);
    action->setChecked(!m_selectedCustom && preset == m_preset);
    connect(action, &QAction::triggered, this, [this, preset] { selectPreset(preset); });
  }
  if (!m_customRatios.items.isEmpty()) {
    m_menu->addSection(tr("Custom"));
    for (const CustomCropRatio& ratio : m_customRatios.items) {
      QAction* action = m_menu->addAction(ratio.displayText());
      action->setCheckable(true);
      action->setChecked(m_selectedCustom == ratio);
      connect(action, &QAction::triggered, this, [this, ratio] { emit customChosen(ratio); });
    }
    for (const CustomCropRatio& ratio : m_customRatios.items) {
      QAction* action = m_menu->addAction(tr("Remove %1").arg(ratio.displayText()));
      action->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
      action->setProperty("destructive", true);
      connect(action, &QAction::triggered, this, [this, ratio] { removeCustomRatio(ratio); });
    }
  }
  m_menu->addSeparator();
  QAction* add = m_menu->addAction(tr("Add Custom Ratio…"));
  connect(add, &QAction::triggered, this, [this] { showAddCustom(); });
}

AddCustomCropRatioSheet* CropToolbar::showAddCustom() {
  if (m_sheet) return m_sheet;
  m_sheet = new AddCustomCropRatioSheet(this);
  m_sheet->setAttribute(Qt::WA_DeleteOnClose);
  connect(m_sheet, &QDialog::accepted, this, [this] {
    if (const std::optional<CustomCropRatio> ratio = m_sheet->ratio()) addCustomRatio(*ratio);
  });
  m_sheet->open();
  m_sheet->widthField()->setFocus();
  return m_sheet;
}

void CropToolbar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit cancelRequested();
    return;
  }
  const bool inSizeField = focusWidget() == m_widthField || focusWidget() == m_heightField;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !inSizeField) {
    emit commitRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}
