#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/support_cards/support_cards_environment.h"

#include <QWidget>
#include <functional>
#include <optional>

class GlassyButton;
class ModernGroupBox;
class QVBoxLayout;

// The frame every support card shares: the themed group box carrying the card's identifier (so
// its header offers the card's own window), with the content in one column.
class SupportCardFrame : public QWidget {
  Q_OBJECT
 public:
  SupportCardFrame(const SupportCardsEnvironment& environment, SettingsPopoutCardID cardID, const QString& title,
                   const QString& icon, const QColor& color, const std::optional<QString>& subtitle, int spacing,
                   QWidget* parent = nullptr);
  ModernGroupBox* groupBox() const { return m_box; }

 protected:
  QVBoxLayout* column() const { return m_column; }
  // Runs `refresh` after a colour-vision setting changed.
  void followColorVision(std::function<void()> refresh);

  SupportCardsEnvironment m_environment;

 private:
  ModernGroupBox* m_box = nullptr;
  QVBoxLayout* m_column = nullptr;
};

// A full-width glassy button of the support cards: the title centred across the row.
GlassyButton* supportGlassyButton(const QString& title, const QColor& color, bool prominent, std::function<void()> onTap,
                                  QWidget* parent = nullptr);
