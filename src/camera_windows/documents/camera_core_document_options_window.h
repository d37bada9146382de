#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class AppSettings;
class CameraCoreOverlayDocumentController;
class QCheckBox;
class QLabel;
class QSlider;

// "Document Options": size, rotation and flip of the selected document, and the video loupe.
class CameraCoreDocumentOptionsView : public QWidget {
  Q_OBJECT
 public:
  CameraCoreDocumentOptionsView(CameraCoreOverlayDocumentController& documents, AppSettings& settings,
                                QWidget* parent = nullptr);

  bool hasSelectedDocument() const;
  double currentSizePercent() const;
  double currentRotationDegrees() const;
  bool currentFlipHorizontal() const;
  QWidget* documentSections() const { return m_documentSections; }
  QWidget* loupeSection() const { return m_loupeSection; }
  QLabel* zoomReadout() const { return m_zoomReadout; }
  QLabel* sizeReadout() const { return m_sizeReadout; }
  QLabel* rotationReadout() const { return m_rotationReadout; }

  static QString sizeText(double percent);
  static QString rotationText(double degrees);
  static QString zoomText(double zoom);
  static QString loupeSizeText(double percent);

 private:
  void reload();

  CameraCoreOverlayDocumentController& m_documents;
  AppSettings& m_settings;
  QWidget* m_documentSections = nullptr;
  QWidget* m_loupeSection = nullptr;
  QSlider* m_size = nullptr;
  QSlider* m_rotation = nullptr;
  QCheckBox* m_flip = nullptr;
  QCheckBox* m_loupe = nullptr;
  QSlider* m_zoom = nullptr;
  QSlider* m_loupeSize = nullptr;
  QLabel* m_sizeReadout = nullptr;
  QLabel* m_rotationReadout = nullptr;
  QLabel* m_zoomReadout = nullptr;
  QLabel* m_loupeSizeReadout = nullptr;
  bool m_loading = false;
};

// The one Document Options window, opened beside the camera window; its frame is remembered
// under "CameraCoreDocumentOptionsWindowFrame".
class CameraCoreDocumentOptionsWindowController : public QObject {
  Q_OBJECT
 public:
  static constexpr double kWidth = 360;
  static constexpr double kHeight = 420;

  static void show(CameraCoreOverlayDocumentController& documents, std::optional<QRect> anchor = std::nullopt);
  static CameraCoreDocumentOptionsWindowController* current();
  // Closes an open window unless it is pinned (the camera window closing).
  static void closeUnlessPinned();

  QWidget* window() const { return m_window; }
  CameraCoreDocumentOptionsView* view() const { return m_view; }
  bool isWindowPinned() const { return m_pinned; }
  void setPinned(bool pinned);
  void close();

  // Beside the anchor, tops aligned, 12 px to its right, else to its left, kept in `visible`.
  static QRectF besideAnchor(const QRectF& anchor, const std::optional<QRectF>& visible);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CameraCoreDocumentOptionsWindowController(CameraCoreOverlayDocumentController& documents, std::optional<QRect> anchor);
  ~CameraCoreDocumentOptionsWindowController() override;
  void attach(CameraCoreOverlayDocumentController& documents);
  void present();
  void saveFrame();

  QPointer<QWidget> m_window;
  QPointer<CameraCoreDocumentOptionsView> m_view;
  QPointer<CameraCoreOverlayDocumentController> m_documents;
  class QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  bool m_pinned = false;
};
