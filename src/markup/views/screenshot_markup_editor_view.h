#pragma once

#include "markup/annotation_color.h"
#include "markup/annotation_object.h"
#include "markup/annotation_tool.h"
#include "markup/markup_stroke_style.h"
#include "markup/redaction_mode.h"
#include "markup/stroke_pattern.h"
#include "markup/views/annotation_canvas_view.h"
#include "markup/views/annotation_tool_shortcut_monitor.h"
#include "markup/views/annotation_toolbar.h"
#include "markup/views/crop_editor_view.h"
#include "platform/foundation/pending_saves.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AnnotationDocument;
class QLabel;
class QStackedLayout;
class Scheduler;
class UserDefaults;
class ZoomableScrollContainer;

// The markup editor for one image, embedded by a host in place of its image preview: toolbar,
// canvas in a zoomable scroll area and a zoom bar, or the crop editor in crop mode. It keeps the
// tool settings in the user defaults, renders the edited image on save, save copy and copy, and
// hands it to the host; it never writes a file itself (the host uses imageTypeForExtension,
// editedCopyURL and writeImage of markup_image_export.h). Saves are rendered on a worker and
// reach the host a moment later, on this thread. Escape never closes it.
class ScreenshotMarkupEditorView : public QWidget {
  Q_OBJECT
 public:
  struct Host {
    bool canSaveInPlace = true;
    std::function<void(const QImage&)> onSave;
    // None hides the Save Copy button.
    std::function<void(const QImage&)> onSaveCopy;
    std::function<void()> onCancel;
  };

  // Settings keys.
  static constexpr const char* kLastTool = "annotationLastTool";
  static constexpr const char* kLastColor = "annotationLastColor";
  static constexpr const char* kFilled = "annotationFilled";
  static constexpr const char* kShapeWidth = "annotationShapeWidth";
  static constexpr const char* kBlockSize = "annotationBlockSize";
  static constexpr const char* kCounterSize = "annotationCounterSize";
  static constexpr const char* kHighlighterWidth = "annotationHighlighterWidth";
  static constexpr const char* kRedactionMode = "annotationRedactionMode";
  static constexpr const char* kStrokePattern = "annotationStrokePattern";
  static constexpr const char* kTextFillEnabled = "annotationTextFillEnabled";
  static constexpr const char* kTextOutlineEnabled = "annotationTextOutlineEnabled";
  static constexpr const char* kTextStrokeEnabled = "annotationTextStrokeEnabled";
  static constexpr const char* kTextFontSize = "annotationTextFontSize";

  ScreenshotMarkupEditorView(const QImage& image, const QColor& accent, Host host, UserDefaults& defaults,
                             Scheduler& scheduler, QWidget* parent = nullptr);
  ScreenshotMarkupEditorView(const QImage& image, const QColor& accent, Host host, QWidget* parent = nullptr);
  ~ScreenshotMarkupEditorView() override;

  AnnotationDocument& document() const { return *m_document; }
  const QImage& sourceImage() const;
  AnnotationCanvas* canvas() const { return m_bridge.canvas(); }
  AnnotationToolbar* toolbar() const { return m_toolbar; }
  ZoomableScrollContainer* scrollContainer() const { return m_scroll; }
  CropEditorView* cropEditor() const { return m_cropEditor; }
  QLabel* zoomLabel() const { return m_zoomLabel; }
  AnnotationToolShortcutMonitor* shortcutMonitor() const { return m_monitor; }

  // The toolbar's values (tool, colour, size, pattern, fill, text options, redaction mode).
  const AnnotationToolbarState& state() const { return m_state; }
  // Applies an edit as the toolbar would, with every reaction (settings, selection restyle).
  void applyState(const AnnotationToolbarState& next);
  void setCurrentTool(AnnotationTool tool);
  void setCurrentColor(const AnnotationColor& color);
  void setLineWidth(qreal width);

  qreal zoomScale() const { return m_zoomScale; }
  bool isCropMode() const { return m_isCropMode; }
  bool isEditingText() const { return m_state.isEditingText; }
  std::optional<QSize> outputSize() const { return m_outputSize; }
  QSizeF displaySize() const;
  MarkupStrokeStyle currentStyle() const;
  qreal textFontSize() const;
  qreal savedWidth(AnnotationTool tool) const;

  void zoomIn();
  void zoomOut();
  void fitZoom(QSizeF available);
  void fitToWindow();
  void handleEscape();
  void undo();
  void redo();
  void save();
  void saveCopy();
  void copy();
  void enterCropMode();
  void applyCrop(const std::optional<QImage>& image, const std::optional<QRectF>& cropRect,
                 const std::optional<QSize>& outputSize);
  // The image as it would be saved: rendered, cropped and scaled to a kept output size.
  std::optional<QImage> renderImage() const;
  // Any thread.
  static std::optional<QImage> render(const QImage& source, const QList<AnnotationObjectPtr>& objects,
                                      const std::optional<QRectF>& cropRect, const std::optional<QSize>& outputSize);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildNormalMode();
  void leaveCropMode();
  void commitThenPerform(std::function<void()> action);
  // Renders the document as it is now on a worker and hands the picture to `deliver` on the main
  // thread, whether or not this view still exists then (`deliver` must not need it); `pending`
  // is held until `deliver` has returned.
  void renderInBackground(std::function<void(const QImage&)> deliver, PendingSaves::Token pending = {});
  // A Save or Save Copy pressed: rendered at the next turn (once open text is in the document),
  // or at once should this view go first.
  void pressSave(std::function<void(const QImage&)> deliver);
  void storeWidth(AnnotationTool tool, qreal width);
  void applyStyleToSelection();
  void refresh();
  void layoutCanvas();
  void canvasAreaShown();
  void writeSetting(const char* key, const QVariant& value);

  UserDefaults& m_defaults;
  Scheduler& m_scheduler;
  QColor m_accent;
  Host m_host;
  std::unique_ptr<AnnotationDocument> m_document;
  AnnotationToolbarState m_state;
  AnnotationCanvasView m_bridge;
  qreal m_zoomScale = 1;
  bool m_isCropMode = false;
  std::optional<QSize> m_outputSize;
  int m_refreshTrigger = 0;
  int m_commitEditingTrigger = 0;
  bool m_needsFit = true;
  bool m_fitsView = true;  // the zoom is the fitted one: it follows the area's size

  QStackedLayout* m_stack = nullptr;
  QWidget* m_normal = nullptr;
  AnnotationToolbar* m_toolbar = nullptr;
  ZoomableScrollContainer* m_scroll = nullptr;
  QWidget* m_clip = nullptr;
  QLabel* m_zoomLabel = nullptr;
  QPointer<CropEditorView> m_cropEditor;
  QPointer<AnnotationToolShortcutMonitor> m_monitor;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  struct PressedSave {
    std::function<void(const QImage&)> deliver;
    PendingSaves::Token pending;
  };
  std::deque<PressedSave> m_pressedSaves;  // in the order pressed
};
