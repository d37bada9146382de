#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppSettings;
class QScrollArea;
class QVBoxLayout;
class SettingsSymbol;
class SettingsTabHeaderIcon;

// The head of a settings tab: its symbol and its bold title. The symbol follows the theme's
// settings-icon mode: essential draws it plain in the primary colour, performance in the tab's
// accent (as colour vision maps it) at medium weight, decorated as the themed header icon. A
// colour-vision change recolours it at once.
class SettingsTabPageHeader : public QWidget {
  Q_OBJECT
 public:
  // `accent` is the unmapped system colour; `alwaysHeaderIcon` draws the themed header icon
  // whatever the mode.
  SettingsTabPageHeader(const QString& symbol, const QString& title, const QColor& accent, AppSettings& settings,
                        bool alwaysHeaderIcon = false, QWidget* parent = nullptr);

  QuilloraSettingsIconMode iconMode() const;
  // The colour the symbol is drawn in now; invalid while it takes the primary colour.
  QColor iconColor() const;
  bool showsHeaderIcon() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();

  QString m_symbolName;
  QColor m_accent;
  bool m_alwaysHeaderIcon;
  SettingsSymbol* m_symbol;
  QPointer<SettingsTabHeaderIcon> m_headerIcon;
  class QHBoxLayout* m_row;
};

// A tab page: a vertical scroll view over a column whose items stand 24 apart (hidden items leave
// no gap), the header first. The padding sits either outside the scroll view (the scroll bar
// then runs inside it) or inside it.
class SettingsTabPage : public QWidget {
  Q_OBJECT
 public:
  enum class Padding { outsideScroll, insideScroll };
  SettingsTabPage(const QString& objectName, SettingsTabPageHeader* header, Padding padding, int padValue,
                  QWidget* parent = nullptr);

  SettingsTabPageHeader* header() const { return m_header; }
  QScrollArea* scrollArea() const { return m_scroll; }
  // Where the page's items go, under the header.
  QVBoxLayout* column() const { return m_column; }

 private:
  SettingsTabPageHeader* m_header;
  QScrollArea* m_scroll;
  QVBoxLayout* m_column;
};

// The widget named `name` under `root`, for the pages' tests and their scroll requests.
QWidget* findTabPageItem(const QWidget* root, const QString& name);
