#include "web/recording/views/web_recording_navigation_bar_recording_controls.h"

#include "colour_vision/colour_vision_mapping.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/recording/web_recording_view_model.h"

#include <QHBoxLayout>
#include <QProgressBar>

WebRecordingNavigationBarRecordingControls::WebRecordingNavigationBarRecordingControls(WebRecordingViewModel& viewModel,
                                                                                       QWidget* parent)
    : QWidget(parent), m_viewModel(&viewModel) {
  setObjectName(QStringLiteral("webRecordingRecordingControls"));
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(4);
  refresh();
}

void WebRecordingNavigationBarRecordingControls::addButton(const QString& symbol, bool prominent, const QColor& accent,
                                                           const QString& help, const QString& label,
                                                           void (WebRecordingViewModel::*action)(const QUuid&),
                                                           const QUuid& tab) {
  auto* button = new ArchiverCompactIconButton(symbol, this);
  button->setProminent(prominent);
  button->setAccent(colorblindAdjustedColor(accent));
  button->setToolTip(help);
  button->setAccessibleName(label);
  QPointer<WebRecordingViewModel> model = m_viewModel;
  // Queued: the click may rebuild these buttons, the clicked one among them.
  connect(button, &QAbstractButton::clicked, this, [model, action, tab] {
    if (model) (model.data()->*action)(tab);
  }, Qt::QueuedConnection);
  m_row->addWidget(button);
}

void WebRecordingNavigationBarRecordingControls::addSpinner(const QString& label) {
  auto* spinner = new QProgressBar(this);
  spinner->setObjectName(QStringLiteral("webRecordingControlsSpinner"));
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(24, 6);
  spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  spinner->setAccessibleName(label);
  m_row->addWidget(spinner);
}

void WebRecordingNavigationBarRecordingControls::refresh() {
  if (!m_viewModel) return;
  WebRecordingViewModel& model = *m_viewModel;
  const std::optional<QUuid> active = model.activeTabID();
  const TabRecordingState state = active ? model.recordingState(*active) : TabRecordingState::idle;
  const bool canStart = active && state == TabRecordingState::idle && model.canStartRecording(*active);
  // The same buttons for the same tab and state: nothing to rebuild (keeps hover and focus).
  const QString key = active ? active->toString() + tabRecordingStateName(state) + (canStart ? QStringLiteral("+") : QString())
                             : QStringLiteral("none");
  if (key == m_shownKey) return;
  m_shownKey = key;
  clearWebBrowserLayout(m_row);
  if (!active) return;
  const QUuid tab = *active;
  const QColor orange(255, 149, 0);
  const QColor blue(0, 122, 255);
  switch (state) {
    case TabRecordingState::idle:
      if (canStart)
        addButton(QStringLiteral("record.circle"), true, QColor(255, 59, 48), QStringLiteral("Record this tab"),
                  QStringLiteral("Record"), &WebRecordingViewModel::requestRecording, tab);
      break;
    case TabRecordingState::starting: addSpinner(QStringLiteral("Starting recording")); break;
    case TabRecordingState::recording:
      addButton(QStringLiteral("pause.circle.fill"), false, orange, QStringLiteral("Pause recording"),
                QStringLiteral("Pause"), &WebRecordingViewModel::pauseRecording, tab);
      addButton(QStringLiteral("stop.circle.fill"), false, blue, QStringLiteral("Stop recording"),
                QStringLiteral("Stop"), &WebRecordingViewModel::stopRecording, tab);
      break;
    case TabRecordingState::paused:
      addButton(QStringLiteral("play.circle.fill"), false, orange, QStringLiteral("Resume recording"),
                QStringLiteral("Resume"), &WebRecordingViewModel::resumeRecording, tab);
      addButton(QStringLiteral("stop.circle.fill"), false, blue, QStringLiteral("Stop recording"),
                QStringLiteral("Stop"), &WebRecordingViewModel::stopRecording, tab);
      break;
    case TabRecordingState::stopping: addSpinner(QStringLiteral("Stopping recording")); break;
  }
}
