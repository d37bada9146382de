#pragma once

#include "markup/crop_preset.h"
#include "markup/crop_size_draft.h"
#include "markup/custom_crop_ratio.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>

class AddCustomCropRatioSheet;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class UserDefaults;

// The crop editor's row: ratio presets and the user's own ratios, the crop size in whole pixels,
// rotate and flip, Cancel and Apply. The editor owns preset, custom selection and rectangle: the
// toolbar shows what it is given (setState) and reports the user's choices by signal.
class CropToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit CropToolbar(UserDefaults& defaults, QWidget* parent = nullptr);

  void setState(CropPreset preset, std::optional<CustomCropRatio> selectedCustom, const QRectF& cropRect);
  void setImageSize(QSizeF size) { m_imageSize = size; }
  void setCanTransformImage(bool can);

  QString currentLabel() const;
  std::optional<double> currentAspectRatio() const;
  CustomCropRatioList customRatios() const { return m_customRatios; }

  void selectPreset(CropPreset preset);
  void addCustomRatio(const CustomCropRatio& ratio);
  void removeCustomRatio(const CustomCropRatio& ratio);
  void commitDraft(CropSizeDraft::Field field);
  // Builds the preset menu afresh from the current state and the stored list.
  void rebuildMenu();
  AddCustomCropRatioSheet* showAddCustom();

  QMenu* presetMenu() const { return m_menu; }
  QToolButton* presetButton() const { return m_presetButton; }
  QLineEdit* widthField() const { return m_widthField; }
  QLineEdit* heightField() const { return m_heightField; }
  QToolButton* rotateButton() const { return m_rotate; }
  QToolButton* flipButton() const { return m_flip; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* applyButton() const { return m_apply; }

 signals:
  void presetChosen(CropPreset preset);
  void customChosen(std::optional<CustomCropRatio> ratio);
  void cropRectEdited(const QRectF& rect);
  void rotateRequested();
  void flipRequested();
  void cancelRequested();
  void commitRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void syncDrafts();
  void storeCustomRatios();

  UserDefaults& m_defaults;
  CropPreset m_preset = CropPreset::freeform;
  std::optional<CustomCropRatio> m_selectedCustom;
  QRectF m_cropRect;
  QSizeF m_imageSize;
  CustomCropRatioList m_customRatios;
  QToolButton* m_presetButton = nullptr;
  QMenu* m_menu = nullptr;
  QLineEdit* m_widthField = nullptr;
  QLineEdit* m_heightField = nullptr;
  QToolButton* m_rotate = nullptr;
  QToolButton* m_flip = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_apply = nullptr;
  QPointer<AddCustomCropRatioSheet> m_sheet;
};
