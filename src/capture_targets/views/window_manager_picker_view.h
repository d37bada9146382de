#pragma once

#include "capture_targets/views/picker_view_parts.h"

#include <QList>
#include <QStringList>
#include <QPointer>
#include <QWidget>
#include <functional>

class GlassyButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class WindowManagerOverlayModel;
class WindowManagerSelectionRailToggleButton;
class WindowManagerSelectionSidePanel;
class WindowPickerCard;

// The content of the window picker panel: a header (title, side-column toggle, Refresh, Cancel
// and Capture/Select), the notes of the session, an instruction row, the search field and the
// grid of window cards, with the selection side column in multi-window picks. Reads and changes
// the model; hands confirm and cancel to its owner.
class WindowManagerPickerView : public QWidget {
  Q_OBJECT
 public:
  WindowManagerPickerView(WindowManagerOverlayModel& model, std::function<void()> onConfirm,
                          std::function<void()> onCancel, QWidget* parent = nullptr);

  WindowManagerOverlayModel* model() const { return m_model; }
  // For tests: what the grid area shows ("loading", "grid" or the message text).
  QString gridState() const;
  QList<WindowPickerCard*> cards() const { return m_cards; }
  WindowPickerCard* card(quint32 windowID) const;
  WindowManagerSelectionSidePanel* sidePanel() const { return m_sidePanel; }
  bool isPermissionNoteShown() const;
  bool isGameSetupNoteShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildInstructionRow();
  QWidget* buildSearchRow();
  QWidget* buildNote(const QString& text, QWidget* actions);
  void refresh();
  void rebuildGrid();
  void relayoutGrid();

  QPointer<WindowManagerOverlayModel> m_model;
  std::function<void()> m_onConfirm;
  std::function<void()> m_onCancel;
  GlassyButton* m_confirm = nullptr;
  GlassyButton* m_clear = nullptr;
  GlassyButton* m_remember = nullptr;
  WindowManagerSelectionRailToggleButton* m_toggle = nullptr;
  WindowManagerSelectionSidePanel* m_sidePanel = nullptr;
  QWidget* m_permissionNote = nullptr;
  QWidget* m_gameSetupNote = nullptr;
  QCheckBox* m_showAll = nullptr;
  QLineEdit* m_search = nullptr;
  QToolButton* m_clearSearch = nullptr;
  PickerViewParts::CardArea m_gridArea;
  QList<QWidget*> m_gridHeadings;
  QList<WindowPickerCard*> m_cards;
  QList<quint32> m_gridOwnIDs;
  QList<quint32> m_gridOtherIDs;
  QStringList m_gridSignature;
  QList<QList<WindowPickerCard*>> m_sections;
  QList<QWidget*> m_sectionHeads;
};
