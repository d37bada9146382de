#pragma once

#include "history/capture_history_item.h"
#include "history/capture_history_list_model.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/views/themed_buttons.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class LogManager;
class QMenu;
class WebCaptureHistoryStore;

// The geometry and drawing of one recent-captures row, shared by the list's delegate (every row)
// and the live row widget (the hovered or focused one), so both look the same.
namespace CaptureHistoryRowLayout {
constexpr int kTile = 52;
constexpr int kInset = 6;  // above and below the tile and the text
// The row's height for its text drawn from `base`: the tile and its insets, or the four text
// lines (their fonts' heights and the gaps between them) and the same insets, whichever is taller.
int height(const QFont& base);
QRectF tileRect(const QRectF& row);
// Preview, move to Trash, more actions.
QRectF buttonRect(const QRectF& row, int index);
QRectF textRect(const QRectF& row);
}  // namespace CaptureHistoryRowLayout

// What the tile shows: the thumbnail, a spinner while it is made, else the kind's symbol.
struct CaptureHistoryTileState {
  QImage thumbnail;
  bool isLoading = false;
  bool isListed = true;
  QString placeholderSystemImage;
};

namespace CaptureHistoryRowPainter {
void paintTile(QPainter& p, const QRectF& tile, const ThemeContext& ctx, const CaptureHistoryTileState& tileState,
               const QPalette& palette);
// The same, drawn afresh (paintTile keeps a thumbnail's tile once drawn).
void paintTileNow(QPainter& p, const QRectF& tile, const CaptureHistoryTileState& tileState, const QPalette& palette);
// Where the four lines of text are drawn in the text rectangle, top to bottom: centred together,
// each its font's height.
QList<QRectF> lineRects(const QRectF& textRect, const QFont& font);
void paintTexts(QPainter& p, const QRectF& textRect, const CaptureHistoryItem& item, const CaptureHistoryRowData& data,
                const ThemeContext& ctx, const QPalette& palette, const QFont& font);
// The three buttons at rest (the live row has real ones).
void paintButtons(QPainter& p, const QRectF& row, const CaptureHistoryItem& item, const CaptureHistoryRowData& data,
                  const ThemeContext& ctx);
// The kind label's colour: monochrome under the essential icon mode, else the item's accent.
QColor symbolTint(const CaptureHistoryItem& item, const ThemeContext& ctx, const QPalette& palette);
QColor trashAccent(const ThemeContext& ctx, const QPalette& palette);
}  // namespace CaptureHistoryRowPainter

// A row's icon button: the selector icon tile with a capture symbol.
class CaptureRowIconButton : public ThemedButtonBase {
  Q_OBJECT
 public:
  explicit CaptureRowIconButton(const QString& symbol, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol);
  void setAccent(const QColor& accent);
  QSize sizeHint() const override { return {36, 32}; }
  static void paintButton(QPainter& p, const QRectF& rect, const ThemeContext& ctx, const QString& symbol,
                          const QColor& accent, const ControlState& state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_symbol;
  QColor m_accent;
};

// One recent-captures row: thumbnail, kind, name, date and size, and the preview, move to Trash
// and more-actions buttons. Every action opens the item's guide window (or reveals the file);
// the row changes nothing on disk.
class CaptureHistoryRowView : public QWidget {
  Q_OBJECT
 public:
  CaptureHistoryRowView(const CaptureHistoryItem& item, LogManager& logManager, WebCaptureHistoryStore* historyStore,
                        QWidget* parent = nullptr);
  // Shows another item; `data` as the list read it (read here when none).
  void setItem(const CaptureHistoryItem& item, std::optional<CaptureHistoryRowData> data = std::nullopt);
  const CaptureHistoryItem& item() const { return m_item; }
  const CaptureHistoryRowData& rowData() const { return m_data; }

  QAbstractButton* thumbnailButton() const { return m_thumbnail; }
  CaptureRowIconButton* previewButton() const { return m_preview; }
  CaptureRowIconButton* trashButton() const { return m_trash; }
  CaptureRowIconButton* moreButton() const { return m_more; }
  // The more-actions menu as it stands for the item.
  QMenu* moreMenu() const { return m_menu; }
  // Opens the "…" menu at `at` (global) in the row's colours, whichever door asks.
  void popUpMoreMenu(const QPoint& at);

  void preview();
  void rename();
  void convert();
  void moveToTrash();
  void reveal();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void layoutButtons();
  CaptureHistoryTileState tileState() const;

  CaptureHistoryItem m_item;
  LogManager& m_logManager;
  WebCaptureHistoryStore* m_historyStore;
  CaptureHistoryRowData m_data;
  QAbstractButton* m_thumbnail;
  CaptureRowIconButton* m_preview;
  CaptureRowIconButton* m_trash;
  CaptureRowIconButton* m_more;
  QMenu* m_menu;
};
