#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class CameraCoreOverlayDocumentController;
class QLabel;
class QMimeData;
class GlassyButton;
class QMenu;
class QPushButton;

// The camera window's 240-pixel document column: the three slots, a drop zone with Choose and
// Clear, the last overlay error and the way to Document Options. Everything it shows lives in
// the camera controller's documents side.
class CameraCoreDocumentSidePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlotCount = 3;
  static constexpr int kMaxDroppedFiles = 7;

  CameraCoreDocumentSidePanel(CameraCoreOverlayDocumentController& documents, const QColor& accent,
                              QWidget* parent = nullptr);

  // The local files of a drop, the first seven; empty when it carries none.
  static QStringList droppedFiles(const QMimeData* mime);
  // Checks every file and hands them all to the controller, or refuses the whole drop with an
  // alert at the first file the policy refuses. False when nothing was added.
  bool addDroppedFiles(const QStringList& paths);

  QString rowTitle(int slot) const;
  bool isDropTargeted() const { return m_dropTargeted; }
  GlassyButton* clearMenuButton() const { return m_clear; }
  QMenu* clearMenu() const { return m_clearMenu; }  // what the Clear button opens
  GlassyButton* chooseButton() const { return m_choose; }
  GlassyButton* optionsButton() const { return m_options; }
  QWidget* dropZone() const { return m_dropZone; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  CameraCoreOverlayDocumentController& m_documents;
  QColor m_accent;
  bool m_dropTargeted = false;
  QPushButton* m_rows[kSlotCount] = {};
  QWidget* m_dropZone = nullptr;
  GlassyButton* m_choose = nullptr;
  GlassyButton* m_clear = nullptr;
  QMenu* m_clearMenu = nullptr;
  QAction* m_removeSelected = nullptr;
  QAction* m_clearAll = nullptr;
  QLabel* m_error = nullptr;
  GlassyButton* m_options = nullptr;
};

// A section heading of the document views (the headline weight).
QLabel* cameraDocumentHeading(const QString& text, QWidget* parent);

// The small page glyph of the camera window's side-panel button.
class CameraCoreDocumentsToolbarIcon : public QWidget {
 public:
  explicit CameraCoreDocumentsToolbarIcon(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(14, 16); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
