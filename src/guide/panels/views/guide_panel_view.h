#pragma once

#include <QWidget>
#include <functional>

class AppSettings;
class BrowserLaunchPickerPanelPinState;
class LaunchPickerHeader;
class MiniMagnifierHost;
class MiniMagnifierSession;
class MiniMagnifierToggleButton;
class QPushButton;
class QScrollArea;

// The frame every explanatory guide panel shares: a header with the title, subtitle, the mini
// magnifier switch and the pin button; the panel's own content in a scrolling middle (or, for
// panels that do not scroll, a plain column); a footer whose "Done" button, like Escape anywhere
// in the window, runs `onCancel`; all on the rounded panel surface, inside the magnifier host. The
// pin state and the lens session belong to the panel's controller.
class GuidePanelView : public QWidget {
  Q_OBJECT
 public:
  struct Spec {
    QString title;
    QString subtitle;
    int headerBottomPadding = 16;
    int footerTopPadding = 12;
    bool scrolls = true;
  };

  GuidePanelView(AppSettings& settings, const Spec& spec, BrowserLaunchPickerPanelPinState& pinState,
                 MiniMagnifierSession& magnifierSession, QWidget* middle, std::function<void()> onTogglePin,
                 std::function<void()> onCancel, QWidget* parent = nullptr);

  LaunchPickerHeader* header() const { return m_header; }
  MiniMagnifierToggleButton* magnifierToggle() const { return m_toggle; }
  MiniMagnifierHost* magnifierHost() const { return m_host; }
  QScrollArea* scrollArea() const { return m_scroll; }
  QWidget* middle() const { return m_middle; }
  QPushButton* doneButton() const { return m_done; }
  // Items before the footer's spacer (a panel's "Back").
  void addFooterLeadingWidget(QWidget* widget);

 private:
  LaunchPickerHeader* m_header = nullptr;
  MiniMagnifierToggleButton* m_toggle = nullptr;
  MiniMagnifierHost* m_host = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_middle = nullptr;
  QPushButton* m_done = nullptr;
  class QHBoxLayout* m_footer = nullptr;
};
