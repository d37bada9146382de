#pragma once

#include "web/capture/web_capture_tab.h"

#include <QString>
#include <optional>

class WebCaptureViewModel;

// What the capture browsers' controls show in one state of the window: which are enabled and
// their help texts. Decided from plain inputs so that every state can be checked alone.
struct WebCaptureBrowserControls {
  struct Inputs {
    bool hasActiveTab = false;
    std::optional<WebCaptureTab> activeTab;                   // the active tab's record
    std::optional<WebCaptureNavigationState> navigationState;  // of the active tab
    bool engineReportsCapturing = false;                       // the engine's flag for the active tab
    bool isScanning = false;
    bool isSavingFinal = false;
    int tabCount = 0;
  };

  bool isShowingHomePage = true;
  bool homeEnabled = false;
  bool backEnabled = false;
  bool forwardEnabled = false;
  bool reloadEnabled = false;
  QString reloadHelp;
  bool captureEnabled = false;
  QString captureHelp;
  bool addBookmarkEnabled = false;
  bool showsCloseButtons = false;
  bool showsLoading = false;

  static WebCaptureBrowserControls decide(const Inputs& inputs);
  static Inputs inputsOf(const WebCaptureViewModel& viewModel);
};
