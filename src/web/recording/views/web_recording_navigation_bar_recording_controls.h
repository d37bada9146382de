#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class WebRecordingViewModel;

// The navigation bar's recording buttons for the active tab: record when it may start; a spinner
// while it starts or stops; pause (or resume) then stop while it records. Nothing without an
// active tab. Rebuilt from the model on every refresh.
class WebRecordingNavigationBarRecordingControls final : public QWidget {
  Q_OBJECT
 public:
  explicit WebRecordingNavigationBarRecordingControls(WebRecordingViewModel& viewModel, QWidget* parent = nullptr);
  void refresh();

 private:
  void addButton(const QString& symbol, bool prominent, const QColor& accent, const QString& help,
                 const QString& label, void (WebRecordingViewModel::*action)(const QUuid&), const QUuid& tab);
  void addSpinner(const QString& label);

  QPointer<WebRecordingViewModel> m_viewModel;
  QHBoxLayout* m_row = nullptr;
  QString m_shownKey;
};
