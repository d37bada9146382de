#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

class SettingsText;
class SettingsSymbol;

// A card-like row that opens something (as a rule a sheet or a window): a coloured symbol, a bold
// title over a wrapping subtitle, and a chevron at the trailing edge, on a faint rounded card.
// A click anywhere on the card runs the action once, synchronously; nothing else happens.
class SettingsSheetOpenerRow : public QAbstractButton {
  Q_OBJECT
 public:
  SettingsSheetOpenerRow(const QString& title, const QString& subtitle, const QString& systemImage,
                         const QColor& accentColor, std::function<void()> action, QWidget* parent = nullptr);

  SettingsText* titleText() const { return m_title; }
  SettingsText* subtitleText() const { return m_subtitle; }
  SettingsSymbol* chevron() const { return m_chevron; }
  void setSubtitle(const QString& subtitle);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> m_action;
  SettingsText* m_title;
  SettingsText* m_subtitle;
  SettingsSymbol* m_chevron;
};
