#pragma once

#include "ui/theme/views/themed_buttons.h"

#include <QString>
#include <functional>

// The full-width button of the support views: the title centred across the available width in
// the themed glassy style, in the system blue as the colour-vision settings adjust it. While
// disabled it does not run its action.
class SupportWideButton final : public GlassyButton {
  Q_OBJECT
 public:
  SupportWideButton(const QString& title, bool prominent, bool disabled, std::function<void()> action,
                    QWidget* parent = nullptr);
  // Takes the colour afresh (after a colour-vision setting changed).
  void refreshColor();
  void setAction(std::function<void()> action) { m_action = std::move(action); }

 private:
  std::function<void()> m_action;
};
