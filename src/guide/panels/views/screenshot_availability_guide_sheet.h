#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class InformationalGuideGrid;
class RecordingMethodCard;

// Every screenshot capture type as one card that says which display mode supports it, then the
// Web Capture card while the in-app browser may use the network; a page at most 1200 wide,
// centred. It follows the network setting at once; the window card's shortcut line is read from
// the hot-key table whenever the page is built.
class ScreenshotAvailabilityGuideSheet : public QWidget {
  Q_OBJECT
 public:
  // The multi-window companion of the window-screenshot shortcut as display text, if any.
  using ShortcutSource = std::function<std::optional<QString>()>;

  explicit ScreenshotAvailabilityGuideSheet(AppSettings& settings, QWidget* parent = nullptr);
  ScreenshotAvailabilityGuideSheet(AppSettings& settings, ShortcutSource shortcut, QWidget* parent = nullptr);

  QList<RecordingMethodCard*> cards() const;
  InformationalGuideGrid* grid() const { return m_grid; }
  // The page column (at most 1200 wide).
  QWidget* page() const { return m_page; }

 private:
  void rebuild();

  AppSettings& m_settings;
  ShortcutSource m_shortcut;
  QWidget* m_page = nullptr;
  QWidget* m_gridHost = nullptr;
  InformationalGuideGrid* m_grid = nullptr;
  bool m_builtWithWebCapture = false;
};
