#pragma once

// What a user sees of a window, checked on its widgets and on its grabbed pixels: no sideways
// scrolling, no text cut by its own rectangle or by a parent (nor a painted row's line by its
// row), and text, placeholders included, that stands out from what is behind it. Used by the
// settings window test over every tab and card window.
#include "history_windows/capture_history_list_view.h"
#include "history_windows/capture_history_row_view.h"
#include "settings/store/unpublished_settings.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/modern_group_box_header_row.h"
#include "ui/theme/views/themed_buttons.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTextDocument>
#include <QTest>
#include <QWidget>
#include <cmath>

namespace FitProbe {

// The tabs the settings window shows (About opens as Support), each with its stored name.
inline QList<std::pair<SettingsTab, QString>> windowTabs() {
  QList<std::pair<SettingsTab, QString>> tabs;
  for (int i = 0; i < int(SettingsTab::about); ++i) tabs.append({SettingsTab(i), settingsTabRawValue(SettingsTab(i))});
  return tabs;
}

inline void settle(int ms = 60) {
  QElapsedTimer timer;
  timer.start();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (timer.elapsed() < ms);
}

// One data row per interface theme, by its stored name, in column "theme".
inline void addThemeRows() {
  QTest::addColumn<QString>("theme");
  for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
    QTest::newRow(theme) << QString::fromLatin1(theme);
}

inline double contrast(const QColor& a, const QColor& b) { return ThemePaint::contrastRatio(a, b); }
using PixelContrast::dominantColour;
using PixelContrast::strongestContrast;

// The part of `widget` its ancestors up to `window` leave visible, in window coordinates.
inline QRect visibleRect(const QWidget* widget, const QWidget* window) {
  QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
    rect &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  return rect & window->rect();
}

inline QString plain(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&')); }

inline QString describe(const QWidget* w, const QString& text) {
  return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), text.left(60),
                                                w->objectName());
}

// Whether any ancestor between the widget and its scroll area's viewport (or the window) cuts it
// off at the sides, or a plain parent cuts it at the top or bottom.
inline QString ancestorClip(const QWidget* widget, const QWidget* window) {
  const QRect own(QPoint(0, 0), widget->size());
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
    const QRect inAncestor(widget->mapTo(w, QPoint(0, 0)), widget->size());
    const bool viewport = w->parentWidget() && qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) &&
                          static_cast<const QAbstractScrollArea*>(w->parentWidget())->viewport() == w;
    if (inAncestor.left() < -1 || inAncestor.right() > w->width())
      return QStringLiteral("cut at the side by %1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    if (viewport) return {};
    if (inAncestor.top() < -1 || inAncestor.bottom() > w->height())
      return QStringLiteral("cut at the top or bottom by %1 %2")
          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    Q_UNUSED(own);
  }
  return {};
}

struct TextItem {
  // Guarded: a page switched to a new theme may still be rebuilding its rows while it is scrolled
  // through and grabbed, and a row it replaced is gone by the next turn of the event loop.
  QPointer<QWidget> widget;
  QString text;
  bool header = false;
};

inline QList<TextItem> textItems(QWidget* window) {
  QList<TextItem> items;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty() || label->width() <= 0) continue;
    const bool header = label->objectName() == QLatin1String("tabHeaderTitle") ||
                        label->parentWidget()->objectName() == QLatin1String("recordingTabHeader");
    items << TextItem{label, label->text(), header};
  }
  for (GroupBoxTitle* title : window->findChildren<GroupBoxTitle*>())
    if (title->isVisibleTo(window) && !title->text().isEmpty()) items << TextItem{title, title->text(), true};
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(window) && !button->text().trimmed().isEmpty()) items << TextItem{button, plain(button->text()), false};
  return items;
}

// The label's text set in its own rectangle: what it needs against what it has.
inline QString labelFit(const QLabel* label) {
  const QRect cr = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  const QString text = label->text();
  const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich || label->wordWrap()) {
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height() + 1)
      return QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label->height());
    if (!label->wordWrap() && label->minimumSizeHint().width() > label->width() + 1)
      return QStringLiteral("needs %1 px of width, has %2").arg(label->minimumSizeHint().width()).arg(label->width());
    if (!rich) {
      const QRect bounds = label->fontMetrics().boundingRect(cr, int(label->alignment()) | Qt::TextWordWrap, text);
      if (bounds.height() > cr.height() + 1)
        return QStringLiteral("wrapped text needs %1 px, has %2").arg(bounds.height()).arg(cr.height());
    }
    return {};
  }
  const QFontMetrics fm(label->font());
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  if (width > cr.width() + 1) return QStringLiteral("needs %1 px of width, has %2").arg(width).arg(cr.width());
  const int height = int(lines.size()) * fm.height();
  if (height > cr.height() + 1) return QStringLiteral("needs %1 px of height, has %2").arg(height).arg(cr.height());
  return {};
}

// A button shows its whole label, or a shortened one with the full text as its tool tip.
inline QString buttonFit(const QAbstractButton* button) {
  const QString text = plain(button->text());
  if (!qobject_cast<const ThemedButtonBase*>(button)) {
    // The platform's buttons: the text and the indicator or frame around it. (A push button's
    // size hint asks for 80 pixels however short its text.)
    const int textWidth = button->fontMetrics().horizontalAdvance(text);
    const bool indicator = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
    const int needed = textWidth + (indicator ? button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 8);
    if (button->width() + 1 >= needed || plain(button->toolTip()) == text) return {};
    return QStringLiteral("needs %1 px of width, has %2").arg(needed).arg(button->width());
  }
  if (button->width() + 1 >= button->sizeHint().width() && button->height() + 1 >= std::min(button->sizeHint().height(), 22))
    return {};
  if (plain(button->toolTip()) == text) return {};
  return QStringLiteral("needs %1 x %2, has %3 x %4")
      .arg(button->sizeHint().width())
      .arg(button->sizeHint().height())
      .arg(button->width())
      .arg(button->height());
}

// An icon button draws its tile at a size of its own, centred: the button and what shows of it
// must hold the whole tile and its edge (a pixel each side), or the edge is cut to its corners.
inline QStringList tileFit(const SelectorIconButton* button, const QWidget* window) {
  QStringList problems;
  const IconButtonArgs& args = button->iconArgs();
  const QString name = describe(button, button->accessibleName());
  if (args.width + 2 > button->width() + 0.01 || args.height + 2 > button->height() + 0.01)
    problems << name + QStringLiteral(": a %1 x %2 tile in a %3 x %4 button")
                           .arg(args.width)
                           .arg(args.height)
                           .arg(button->width())
                           .arg(button->height());
  const QRect full(button->mapTo(window, QPoint(0, 0)), button->size());
  if (visibleRect(button, window) != full) problems << name + QStringLiteral(": cut by what holds it");
  return problems;
}

// A line of text a view paints itself: where it stands in the window and the row that holds it.
struct PaintedLine {
  QRect line;
  QRect row;
  QString what;
};

// The recent-captures lists on show and the lines their rows hold (four each).
inline int paintedLineCount(QWidget* window) {
  int count = 0;
  for (CaptureHistoryListView* history : window->findChildren<CaptureHistoryListView*>())
    if (history->listView()->isVisibleTo(window)) count += 4 * history->listView()->model()->rowCount();
  return count;
}

// The lines of the recent-captures rows wholly in sight, drawn by the list's delegate: four lines
// in each row, at the places the row's painter puts them.
inline QList<PaintedLine> paintedLines(QWidget* window) {
  QList<PaintedLine> lines;
  for (CaptureHistoryListView* history : window->findChildren<CaptureHistoryListView*>()) {
    QListView* list = history->listView();
    if (!list->isVisibleTo(window)) continue;
    QWidget* viewport = list->viewport();
    const QRect shown = visibleRect(viewport, window);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QRect rowRect = list->visualRect(list->model()->index(row, 0));
      const QRect inWindow(viewport->mapTo(window, rowRect.topLeft()), rowRect.size());
      // Wholly in sight from top to bottom (a row may run under the list's scroll bar).
      if (!rowRect.isValid() || inWindow.top() < shown.top() || inWindow.bottom() > shown.bottom() ||
          !inWindow.intersects(shown))
        continue;
      const QRectF drawn = QRectF(rowRect).adjusted(8, 0, -8, 0);
      const QList<QRectF> places = CaptureHistoryRowPainter::lineRects(CaptureHistoryRowLayout::textRect(drawn), list->font());
      for (qsizetype i = 0; i < places.size(); ++i)
        lines << PaintedLine{places.at(i).toAlignedRect().translated(inWindow.topLeft() - rowRect.topLeft()), inWindow,
                             QStringLiteral("recent captures row %1, line %2").arg(row + 1).arg(i + 1)};
    }
  }
  return lines;
}

// The text fields in sight that show their placeholder (no text of their own).
inline QList<QLineEdit*> placeholderFields(QWidget* window) {
  QList<QLineEdit*> fields;
  for (QLineEdit* field : window->findChildren<QLineEdit*>())
    if (field->isVisibleTo(window) && field->text().isEmpty() && !field->placeholderText().isEmpty() && field->isEnabled())
      fields << field;
  return fields;
}

// Everything wrong with the window as it stands (scrolling its pages to see all of its text).
// `headerContrast` is what titles need (7 under high contrast), `textContrast` all other text
// (4.5; the tool windows and dialogs ask 7 of every text under high contrast); a placeholder
// needs the same as a title (it is all a new user reads of an empty field).
inline QStringList inspect(QWidget* window, double headerContrast, const QString& grabPrefix = {}, double textContrast = 4.5) {
  QStringList problems;
  settle();
  const QList<TextItem> items = textItems(window);
  for (const TextItem& item : items) {
    QString fit;
    if (auto* label = qobject_cast<QLabel*>(item.widget)) fit = labelFit(label);
    else if (auto* button = qobject_cast<QAbstractButton*>(item.widget)) fit = buttonFit(button);
    else if (item.widget->width() + 1 < item.widget->sizeHint().width())
      fit = QStringLiteral("needs %1 px of width, has %2").arg(item.widget->sizeHint().width()).arg(item.widget->width());
    if (fit.isEmpty()) fit = ancestorClip(item.widget, window);
    if (!fit.isEmpty()) problems << describe(item.widget, item.text) + QStringLiteral(": ") + fit;
  }
  // No sideways scrolling, and no page wider than the area that shows it.
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisibleTo(window)) continue;
    if (area->horizontalScrollBar()->isVisible() && area->horizontalScrollBar()->maximum() > 0)
      problems << describe(area, QStringLiteral("")) + QStringLiteral(": scrolls sideways by %1 px").arg(area->horizontalScrollBar()->maximum());
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget() &&
                                                        scroll->widget()->width() > scroll->viewport()->width() + 1) {
      // Named by what reaches past the view and holds nothing else that does.
      QStringList wide;
      const int limit = scroll->viewport()->width();
      for (QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->mapTo(scroll->widget(), QPoint(w->width(), 0)).x() <= limit) continue;
        bool inner = false;
        for (QWidget* c : w->findChildren<QWidget*>())
          if (c->isVisibleTo(window) && c->mapTo(scroll->widget(), QPoint(c->width(), 0)).x() > limit) inner = true;
        if (!inner) wide << describe(w, QString()) + QStringLiteral(" min %1").arg(w->minimumSizeHint().width());
      }
      problems << describe(area, QStringLiteral("")) +
                      QStringLiteral(": page %1 px wide in a %2 px view; past it: %3")
                          .arg(scroll->widget()->width())
                          .arg(scroll->viewport()->width())
                          .arg(wide.mid(0, 3).join(QStringLiteral(", ")));
    }
  }

  // Contrast on the pixels, page by page.
  QSet<QWidget*> measured;
  QSet<QString> measuredLines;
  int shot = 0;
  bool rebuilt = false;
  auto measure = [&] {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is in device pixels (twice the widgets' at twice the scale); the rectangles are not.
    const double dpr = image.devicePixelRatio();
    auto pixels = [dpr](const QRect& logical) {
      return QRectF(logical.x() * dpr, logical.y() * dpr, logical.width() * dpr, logical.height() * dpr)
          .toAlignedRect();
    };
    if (!grabPrefix.isEmpty()) image.save(grabPrefix + QStringLiteral("-%1.png").arg(shot));
    ++shot;
    // Painted rows: every line inside its row, and readable.
    for (const PaintedLine& line : paintedLines(window)) {
      if (measuredLines.contains(line.what)) continue;
      measuredLines.insert(line.what);
      if (line.line.bottom() > line.row.bottom())
        problems << line.what + QStringLiteral(": its bottom %1 px below its row's").arg(line.line.bottom() - line.row.bottom());
      const QRect area = line.line & line.row & window->rect();
      if (area.width() < 4 || area.height() < 4) continue;
      const QColor background = dominantColour(image, pixels(area));
      const double ratio = strongestContrast(image, pixels(area), background);
      if (ratio + 0.05 < 4.5)
        problems << line.what + QStringLiteral(": contrast %1:1 on %2, needs 4.5:1").arg(ratio, 0, 'f', 2).arg(background.name());
    }
    // Placeholders, measured where their text is drawn.
    for (QLineEdit* field : placeholderFields(window)) {
      if (measured.contains(field)) continue;
      const QRect full(field->mapTo(window, QPoint(0, 0)), field->size());
      if (visibleRect(field, window) != full) continue;
      measured.insert(field);
      const int textWidth = field->fontMetrics().horizontalAdvance(field->placeholderText());
      const QRect area = QRect(full.left() + 3, full.top() + 3, std::min(textWidth + 6, full.width() - 6), full.height() - 6);
      if (area.width() < 4 || area.height() < 4) continue;
      const QColor background = dominantColour(image, pixels(area));
      const double ratio = strongestContrast(image, pixels(area), background);
      if (ratio + 0.05 < headerContrast)
        problems << describe(field, field->placeholderText()) + QStringLiteral(": placeholder contrast %1:1 on %2, needs %3:1")
                                                                    .arg(ratio, 0, 'f', 2)
                                                                    .arg(background.name())
                                                                    .arg(headerContrast);
    }
    for (const TextItem& item : items) {
      QWidget* w = item.widget;
      if (!w) {
        rebuilt = true;
        continue;
      }
      if (measured.contains(w) || !w->isEnabled()) continue;
      const QRect full(w->mapTo(window, QPoint(0, 0)), w->size());
      if (visibleRect(w, window) != full || full.isEmpty()) continue;
      measured.insert(w);
      // Buttons draw their own bodies: their text is measured against the body, not the window.
      const QRect area = full.adjusted(1, 1, -1, -1);
      if (area.width() < 4 || area.height() < 4) continue;
      const QColor background = dominantColour(image, pixels(area));
      const double ratio = strongestContrast(image, pixels(area), background);
      const double needed = item.header ? headerContrast : textContrast;
      if (ratio + 0.05 < needed)
        problems << describe(w, item.text) + QStringLiteral(": contrast %1:1 on %2, needs %3:1")
                                                 .arg(ratio, 0, 'f', 2)
                                                 .arg(background.name())
                                                 .arg(needed);
    }
  };
  measure();
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    QScrollBar* bar = area->verticalScrollBar();
    if (!area->isVisibleTo(window) || bar->maximum() <= 0) continue;
    for (int value = 0;; value += std::max(40, bar->pageStep() * 3 / 4)) {
      bar->setValue(std::min(value, bar->maximum()));
      settle(30);
      measure();
      if (value >= bar->maximum()) break;
    }
    bar->setValue(0);
  }
  // A list scrolls inside its page: each of its rows is brought into sight in turn.
  if (measuredLines.size() < paintedLineCount(window)) {
    for (CaptureHistoryListView* history : window->findChildren<CaptureHistoryListView*>()) {
      QListView* list = history->listView();
      if (!list->isVisibleTo(window)) continue;
      for (QWidget* w = list->parentWidget(); w; w = w->parentWidget())
        if (auto* page = qobject_cast<QScrollArea*>(w)) page->ensureWidgetVisible(list, 0, 0);
      for (int row = 0; row < list->model()->rowCount(); ++row) {
        list->scrollTo(list->model()->index(row, 0));
        settle(30);
        measure();
      }
    }
  }
  // What was replaced meanwhile was not all measured: the caller looks again once it has settled.
  if (rebuilt) problems << QStringLiteral("the page rebuilt some of its rows while it was looked at");
  if (const int lines = paintedLineCount(window); measuredLines.size() < lines)
    problems << QStringLiteral("recent captures: only %1 of the %2 lines of its rows came into sight").arg(measuredLines.size()).arg(lines);
  return problems;
}

}  // namespace FitProbe
