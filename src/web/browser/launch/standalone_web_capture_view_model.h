#pragma once

#include "web/browser/launch/standalone_web_window_frames.h"
#include "web/capture/web_capture_tab.h"
#include "web/capture/web_capture_view_model_core.h"

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <optional>

using StandaloneWebCaptureWindowConfiguration = StandaloneWebWindowConfiguration;

// The model of a standalone capture window: one engine with exactly one tab, its own warmer and
// scans; no tabs, home page, bookmarks or session. Every change is announced by `changed`.
// Interface thread only.
class StandaloneWebCaptureViewModel final : public WebCaptureViewModelCore {
  Q_OBJECT
 public:
  explicit StandaloneWebCaptureViewModel(
      const StandaloneWebCaptureWindowConfiguration& configuration,
      WebCaptureViewModelEnvironment environment = WebCaptureViewModelEnvironment::standard(),
      QObject* parent = nullptr);
  ~StandaloneWebCaptureViewModel() override;

  QUuid tabID() const { return m_tabID; }

  std::optional<WebCaptureNavigationState> navigationState() const;
  void submitAddress();
  void reload();
  bool canReload() const;
  bool canStartCapture() const;
  QString captureHelpText() const;
  void captureFullPage();
  void syncFromEngine();
  void addressTextChanged(const QString& text) override;
  std::optional<QUrl> currentPageURL() const;
  void prepareForClose();

 protected:
  std::optional<QUuid> shownTabID() const override { return m_tabID; }
  std::optional<QUrl> finalCapturePageURL(const QUuid& tabID) const override;

 private:
  QUuid m_tabID;
  quint64 m_settingsObserver = 0;
  quint64 m_configObserver = 0;
};
