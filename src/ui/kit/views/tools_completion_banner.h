#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class SelectableOptionButton;

enum class ToolsCompletionKind { success, warning, error };

// The outcome of a run: the kind's symbol and colour, a title, an optional message and an
// optional action, on the kind's tint. Read as one element: "title, message".
class ToolsCompletionBanner : public QWidget {
  Q_OBJECT
 public:
  ToolsCompletionBanner(ToolsCompletionKind kind, const QString& title, const std::optional<QString>& message = {},
                        const std::optional<QString>& actionTitle = {}, std::function<void()> action = {},
                        QWidget* parent = nullptr);

  // Green, orange or red through the colour-vision mapping.
  static QColor kindColour(ToolsCompletionKind kind);
  static QString kindSymbol(ToolsCompletionKind kind);
  // The colour at 18 % in the dark scheme, 12 % otherwise.
  static QColor kindTint(ToolsCompletionKind kind, bool dark);
  static QString accessibilityLabel(const QString& title, const std::optional<QString>& message);

  SelectableOptionButton* actionButton() const { return m_action; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  ToolsCompletionKind m_kind;
  class ToolsSymbolView* m_symbol = nullptr;
  SelectableOptionButton* m_action = nullptr;
};
