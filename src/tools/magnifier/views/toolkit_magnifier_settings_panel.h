#pragma once

#include <QWidget>
#include <functional>

class HotkeyManager;
class QLabel;
class QPushButton;
class ThemedSlider;
class ThemedToggle;
class ToolkitMagnifierState;
class ToolsLabel;

// Where the user tunes the magnifier while the lens is on screen: show or hide and freeze it
// (the lens controls), zoom and size, shape and outline, and focus dimming. Every control writes
// straight into the shared state; the panel keeps nothing of its own and redraws from the state
// and the shortcut table whenever either changes.
class ToolkitMagnifierSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  // `redrawLens` places and draws the lens again at once (after the freeze and focus switches,
  // only while the lens is shown).
  ToolkitMagnifierSettingsPanel(ToolkitMagnifierState& state, HotkeyManager& hotkeyManager, bool showStatusText,
                                bool showLensControls, std::function<void()> redrawLens, QWidget* parent = nullptr);
  // Over the shared state, shortcuts and overlay.
  static ToolkitMagnifierSettingsPanel* makeShared(bool showStatusText, bool showLensControls,
                                                   QWidget* parent = nullptr);

  static QString zoomText(double zoom);           // "2.5x"
  static QString sizeText(double size);           // "224 pt"
  static QString dimText(double intensity);       // "45%"
  static QString edgeText(double softness);       // "Hard", "30%"

 private:
  struct ValueBlock {
    QWidget* block = nullptr;
    ThemedSlider* slider = nullptr;
    QLabel* value = nullptr;
    QString title;
  };
  ValueBlock makeValueBlock(const QString& name, const QString& title, const QString& left, double lower,
                            double upper, double step, const QString& right, std::function<double()> get,
                            std::function<void(double)> set);
  QWidget* makeSwitchRow(const QString& title, QLabel** subtitle, ThemedToggle** toggle);
  void showState();
  void showValue(ValueBlock& block, const QString& text);

  ToolkitMagnifierState& m_state;
  HotkeyManager& m_hotkeys;
  std::function<void()> m_redrawLens;
  QLabel* m_lensTitle = nullptr;
  QLabel* m_lensDetail = nullptr;
  QPushButton* m_lensButton = nullptr;
  QWidget* m_freezeRow = nullptr;
  QLabel* m_freezeSubtitle = nullptr;
  ThemedToggle* m_freezeToggle = nullptr;
  ThemedToggle* m_focusToggle = nullptr;
  QWidget* m_focusBlocks = nullptr;
  ValueBlock m_zoom, m_size, m_dim, m_edge;
};
