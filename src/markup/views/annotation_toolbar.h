#pragma once

#include "markup/annotation_color.h"
#include "markup/annotation_tool.h"
#include "markup/redaction_mode.h"
#include "markup/stroke_pattern.h"
#include "ui/theme/views/themed_slider.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnnotationColorControls;
class QHBoxLayout;
class QShortcut;


// The values the toolbar shows and edits; the owner keeps them.
struct AnnotationToolbarState {
  AnnotationTool currentTool = AnnotationTool::arrow;
  AnnotationColor currentColor = AnnotationColor::red();
  qreal lineWidth = 3;
  StrokePattern strokePattern = StrokePattern::solid;
  bool filled = false;
  bool textFillEnabled = false;
  bool textOutlineEnabled = false;
  bool textStrokeEnabled = true;
  RedactionMode redactionMode = RedactionMode::pixelate;
  bool isEditingText = false;
  bool canUndo = false;
  bool canRedo = false;
  bool canSaveInPlace = true;
  bool hasSaveCopy = false;

  friend bool operator==(const AnnotationToolbarState&, const AnnotationToolbarState&) = default;
};

// A flat square button with a symbol (or a short text) used across the markup toolbar.
class MarkupToolbarButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Look { tool, primary, normal, quiet, toggle };
  MarkupToolbarButton(Look look, const QString& symbol, const QString& text, QSize size, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol);
  void setAccentColor(const QColor& color);
  QString symbol() const { return m_symbol; }
  QSize sizeHint() const override { return m_size; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look m_look;
  QString m_symbol;
  QSize m_size;
  QColor m_accent;
};

// The sample line of a stroke pattern.
class StrokePatternGlyph : public QWidget {
  Q_OBJECT
 public:
  explicit StrokePatternGlyph(StrokePattern pattern, QWidget* parent = nullptr);
  StrokePattern pattern() const { return m_pattern; }
  static void paintPattern(QPainter& painter, const QRectF& rect, StrokePattern pattern, const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StrokePattern m_pattern;
};

// The markup editor's toolbar: tools, colours, the size that fits the tool, redaction and
// stroke pattern pickers, fill, crop, undo and redo, and close, copy, save copy and save; a
// second row of text options for the text tool. It keeps no state: setState shows the owner's
// values and every edit goes back through onStateChanged.
class AnnotationToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit AnnotationToolbar(const QColor& accent, QWidget* parent = nullptr);

  const AnnotationToolbarState& state() const { return m_state; }
  void setState(const AnnotationToolbarState& state);

  std::function<void(const AnnotationToolbarState&)> onStateChanged;
  std::function<void()> onUndo;
  std::function<void()> onRedo;
  std::function<void()> onSave;
  std::function<void()> onCopy;
  std::function<void()> onCancel;
  std::function<void()> onCrop;
  std::function<void()> onSaveCopy;

  // The size slider's range and step for a state, and its help text.
  struct SizeRange {
    double lower;
    double upper;
    double step;
    QString helpPrefix;
  };
  static std::optional<SizeRange> sizeRange(const AnnotationToolbarState& state);
  static QString sizeHelpText(const AnnotationToolbarState& state);
  static bool showsStrokePattern(const AnnotationToolbarState& state);
  static bool showsFillSwitch(const AnnotationToolbarState& state);
  static bool showsRedactionPicker(const AnnotationToolbarState& state);
  static bool showsTextOptions(const AnnotationToolbarState& state);

  MarkupToolbarButton* toolButton(AnnotationTool tool) const;
  MarkupToolbarButton* actionButton(const QString& symbol) const;
  MarkupToolbarButton* cropButton() const { return m_cropButton; }
  MarkupToolbarButton* undoButton() const { return m_undoButton; }
  MarkupToolbarButton* redoButton() const { return m_redoButton; }
  ThemedSlider* sizeSlider() const { return m_sizeSlider; }
  AnnotationColorControls* colorControls() const { return m_colors; }
  QWidget* textOptionsRow() const { return m_textRow; }
  QWidget* optionsGroup() const { return m_options; }

 protected:
  void enterEvent(QEnterEvent* event) override;

 private:
  void change(const std::function<void(AnnotationToolbarState&)>& edit);
  void rebuildOptions();
  void rebuildActions();
  void refreshStatic();

  QColor m_accent;
  AnnotationToolbarState m_state;
  bool m_built = false;
  QList<MarkupToolbarButton*> m_toolButtons;
  AnnotationColorControls* m_colors = nullptr;
  QWidget* m_options = nullptr;
  QWidget* m_optionsGroup = nullptr;
  QHBoxLayout* m_optionsLayout = nullptr;
  QPointer<ThemedSlider> m_sizeSlider;
  MarkupToolbarButton* m_cropButton = nullptr;
  MarkupToolbarButton* m_undoButton = nullptr;
  MarkupToolbarButton* m_redoButton = nullptr;
  QWidget* m_actions = nullptr;
  QHBoxLayout* m_actionsLayout = nullptr;
  QWidget* m_textRow = nullptr;
  QList<MarkupToolbarButton*> m_textToggles;
  QShortcut* m_returnCopy = nullptr;
  QShortcut* m_commandCCopy = nullptr;
};
