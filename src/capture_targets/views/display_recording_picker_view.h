#pragma once

#include "capture_targets/display_picker_result.h"
#include "capture_targets/views/picker_view_parts.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class DisplayPickerThumbnailLoader;
class DisplayRecordingPickerCardView;
class DisplayRecordingPickerModel;
class GlassyButton;
class QLabel;
class QLineEdit;

// The content of the display picker panel: the header (title, count line, Refresh, Cancel and
// Select or Capture), the notes on recording exclusions and screen-capture permission, the
// selection row, the grid of display cards (or the loading or empty state), the name field and
// predicted file name of the selected display, and the instruction line. Owns the thumbnail
// loader for its whole life.
class DisplayRecordingPickerView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kGridMin = 220;
  static constexpr int kGridMax = 280;
  static constexpr int kGridSpacing = 16;

  DisplayRecordingPickerView(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent,
                             bool autoConfirmOnCardTap, std::function<void()> onConfirm, std::function<void()> onCancel,
                             QWidget* parent = nullptr);
  // For tests: a loader of their own.
  DisplayRecordingPickerView(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent,
                             bool autoConfirmOnCardTap, std::function<void()> onConfirm, std::function<void()> onCancel,
                             DisplayPickerThumbnailLoader* loader, QWidget* parent = nullptr);

  DisplayPickerThumbnailLoader& thumbnailLoader() const { return *m_loader; }
  QList<DisplayRecordingPickerCardView*> cards() const { return m_cards; }
  DisplayRecordingPickerCardView* card(quint32 displayID) const;
  // What the display area shows: "loading", "grid" or the message text.
  QString displayAreaState() const;
  QString countLine() const;
  QString instruction() const;  // empty while no instruction line shows
  bool isExclusionsNoteShown() const;
  bool isSelectedSectionShown() const;
  bool isConfirmEnabled() const;
  QString predictedFileNameText() const;
  QLineEdit* nameField() const { return m_nameField; }
  void tapCard(quint32 displayID);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildHeader(DisplayRecordingPickerIntent intent);
  QWidget* buildNote(const QString& text, bool warning, QWidget* actions);
  void refresh();
  void rebuildGrid();
  void relayoutGrid();
  QList<quint32> displayIDs() const;

  QPointer<DisplayRecordingPickerModel> m_model;
  DisplayRecordingPickerIntent m_intent;
  bool m_autoConfirmOnCardTap;
  std::function<void()> m_onConfirm;
  std::function<void()> m_onCancel;
  DisplayPickerThumbnailLoader* m_loader = nullptr;
  QLabel* m_count = nullptr;
  GlassyButton* m_confirm = nullptr;
  GlassyButton* m_clear = nullptr;
  QWidget* m_exclusionsNote = nullptr;
  QWidget* m_permissionNote = nullptr;
  QLabel* m_summary = nullptr;
  PickerViewParts::CardArea m_area;
  QWidget* m_selectedSection = nullptr;
  QLineEdit* m_nameField = nullptr;
  QLabel* m_fileName = nullptr;
  QLabel* m_instruction = nullptr;
  QList<DisplayRecordingPickerCardView*> m_cards;
  QList<quint32> m_gridIDs;
};
