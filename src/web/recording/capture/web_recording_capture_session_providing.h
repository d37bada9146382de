#pragma once

#include <QList>
#include <QUuid>

class QWidget;

// What a tab recording needs of the window that shows the tab: the tab's web view, looked up on
// the interface thread each time it is needed (a closed tab answers none).
class WebRecordingCaptureSessionProviding {
 public:
  virtual ~WebRecordingCaptureSessionProviding() = default;
  virtual QWidget* webView(const QUuid& tabID) const = 0;
};

// Every live recording window's tab engine, for recordings started without a window of their own
// (the capture facade's web-tab mode): the first engine that holds the tab answers. Interface
// thread only.
class WebRecordingSessionDirectory final : public WebRecordingCaptureSessionProviding {
 public:
  static WebRecordingSessionDirectory& shared();

  void add(WebRecordingCaptureSessionProviding* provider);
  void remove(WebRecordingCaptureSessionProviding* provider);
  QWidget* webView(const QUuid& tabID) const override;

 private:
  QList<WebRecordingCaptureSessionProviding*> m_providers;
};
