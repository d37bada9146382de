#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

// What an empty area shows: a large symbol, a title, a body text that wraps and is never cut,
// and a button only when both its title and its action are given. One accessibility element.
class ToolsEmptyState : public QWidget {
  Q_OBJECT
 public:
  ToolsEmptyState(const QString& iconName, const QString& title, const QString& bodyText,
                  const std::optional<QString>& actionTitle = std::nullopt, std::function<void()> action = {},
                  QWidget* parent = nullptr);
  QPushButton* actionButton() const { return m_button; }

 private:
  QPushButton* m_button = nullptr;
};
