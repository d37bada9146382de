#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class GlassyButton;
class QLabel;
class QScrollArea;
class QBoxLayout;
class QHBoxLayout;
class QStackedWidget;

// The pieces the display and window pickers are both built from: one panel look, one note, one
// card area and one way of laying cards out in columns, so that the two pickers cannot drift apart.
namespace PickerViewParts {

// A plain-text label; `secondary` marks it for the theme's secondary text colour (see paintPanel).
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent, bool secondary);
// A full-size glassy button that never takes keyboard focus (Return and Escape belong to the panel).
GlassyButton* button(const QString& text, QColor tint, QWidget* parent, bool prominent = false);

// Refresh, Cancel and the confirm button of a picker's header, named namePrefix + "Refresh",
// "Cancel" and "Confirm".
struct HeaderButtons {
  GlassyButton* refresh = nullptr;
  GlassyButton* cancel = nullptr;
  GlassyButton* confirm = nullptr;
};
HeaderButtons headerButtons(QWidget* header, const QString& namePrefix, const QString& confirmTitle, QColor confirmTint);

// A header's two ends: the title's (`lead`) and the buttons' (`trail`), side by side where the
// width holds both, the buttons on a line of their own under the title (at the trailing edge)
// where it does not, so that a title beside a narrow column is never cut.
class HeaderRow final : public QWidget {
 public:
  explicit HeaderRow(QWidget* parent);
  QHBoxLayout* lead() const { return m_lead; }
  QHBoxLayout* trail() const { return m_trail; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QBoxLayout* m_box;
  QHBoxLayout* m_lead;
  QHBoxLayout* m_trail;
};

// A row that holds `action` at its leading edge, for the actions under a note.
QWidget* actionRow(QWidget* parent, QWidget* action);

// A note above the cards: a rounded box at 12 % of its tint with the warning triangle (or, when
// not `warning`, the crossed eye) at its leading edge, the text and the actions (may be null)
// under it, and 10 px below the box.
QWidget* note(QWidget* parent, const QString& text, int pixelSize, bool warning, QWidget* actions);

// What the card area shows: a spinner while the list loads, a message, or the scrolling grid.
struct CardArea {
  QStackedWidget* stack = nullptr;
  QLabel* message = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* grid = nullptr;

  void showLoading() const;
  void showMessage(const QString& text) const;
  void showGrid() const;
  // "loading", "grid" or the message text.
  QString state() const;
};
// `onWidthChange` runs whenever the grid's width changes, to lay the cards out again.
CardArea cardArea(QWidget* parent, const QString& loadingText, int loadingPixelSize, int messagePixelSize,
                  std::function<void()> onWidthChange);

// The panel's rounded background, corner to corner (its window is cut to it where no compositing
// manager shows its corners through); labels marked by `label` follow the theme's primary or
// secondary text colour at each paint.
constexpr double kPanelRadius = 14;
void paintPanel(QWidget* view);

// Cards in as many columns of minCard to maxCard pixels as the width holds, the row centred.
struct CardColumns {
  int width = 0;
  int columns = 1;
  int cardWidth = 0;
  int left = 0;
  int spacing = 0;

  static CardColumns fit(int viewportWidth, int minCard, int maxCard, int spacing);
  QRect cardRect(int index, int top, int cardHeight) const;
  // The height of `count` cards in rows, without a trailing gap.
  int blockHeight(qsizetype count, int cardHeight) const;

  // Places the cards from `top` down and returns the height they take.
  template <typename Card>
  int place(const QList<Card*>& cards, int top, int cardHeight) const {
    for (int i = 0; i < cards.size(); ++i) cards.at(i)->setGeometry(cardRect(i, top, cardHeight));
    return blockHeight(cards.size(), cardHeight);
  }
};

}  // namespace PickerViewParts
