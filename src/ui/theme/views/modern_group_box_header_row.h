#pragma once

#include "ui/theme/group_box_header_actions.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
#include "ui/theme/views/modern_group_box_info_popover.h"

// The card's icon badge in the theme's look: a pop-out button, an information button or the
// badge alone.
class GroupBoxIconBadge : public QAbstractButton {
  Q_OBJECT
 public:
  GroupBoxIconBadge(const QString& icon, const QColor& color, QWidget* parent = nullptr);
  void setInteractive(bool interactive);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_icon;
  QColor m_color;
};

// The park button of a card in its docked slice window.
class GroupBoxParkButton : public QAbstractButton {
  Q_OBJECT
 public:
  GroupBoxParkButton(const QColor& color, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QColor m_color;
};

// The title in the theme's title font and paint.
class GroupBoxTitle : public QWidget {
  Q_OBJECT
 public:
  GroupBoxTitle(const QString& text, QWidget* parent = nullptr);
  QString text() const { return m_text; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString m_text;
};

// The header of a settings card: badge (or pop-out / information button), title and subtitle,
// the caller's views, and the park button where the card sits in its docked slice window. What
// it offers follows the host the card windows record on their content, read again whenever the
// row is shown, moved to another window or re-themed.
class ModernGroupBoxHeaderRow : public QWidget {
  Q_OBJECT
 public:
  ModernGroupBoxHeaderRow(const QString& title, const QString& icon, const QColor& color, QWidget* parent = nullptr);

  void setInfoPopoverText(const std::optional<QString>& text);
  void setPopoutCardID(const std::optional<QString>& cardID);
  void setSubtitle(const std::optional<QString>& subtitle);
  void setTitleTrailing(QWidget* view);
  void setHeaderTrailing(QWidget* view);

  GroupBoxHeaderActions actions() const;
  GroupBoxIconBadge* leadingControl() const { return m_badge; }
  GroupBoxParkButton* parkButton() const { return m_park; }
  QLabel* subtitleLabel() const { return m_subtitle; }
  bool showInfoPopover() const { return m_showInfoPopover; }
  ModernGroupBoxInfoPopover* infoPopover() const { return m_popover; }
  // Re-reads the host and theme and updates the offered controls.
  void refresh();

 protected:
  bool event(QEvent* event) override;

 private:
  void leadingClicked();
  void parkClicked();
  void setShowInfoPopover(bool show);

  QString m_title;
  QColor m_color;
  std::optional<QString> m_infoPopoverText;
  std::optional<QString> m_popoutCardID;
  std::optional<QString> m_cardAtDraw;  // the effective card when the controls were last set
  HeaderCardAction m_action = HeaderCardAction::none;
  bool m_showInfoPopover = false;
  QPointer<ModernGroupBoxInfoPopover> m_popover;
  GroupBoxIconBadge* m_badge;
  GroupBoxTitle* m_titleView;
  QLabel* m_subtitle;
  QHBoxLayout* m_row;
  QWidget* m_titleTrailing = nullptr;
  QWidget* m_headerTrailing = nullptr;
  GroupBoxParkButton* m_park;
};
