#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

// The banner a support window shows over its page when a link was refused: a symbol, the text
// (wrapped, never cut) and a dismiss button at the top of the row, on a rounded material with a
// faint border. Accessibility reads it as one element named by its text.
class SupportBlockedLinkNotice final : public QWidget {
  Q_OBJECT
 public:
  SupportBlockedLinkNotice(const QString& text, std::function<void()> onDismiss, QWidget* parent = nullptr);
  QString text() const { return m_text; }
  QToolButton* dismissButton() const { return m_dismiss; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  std::function<void()> m_onDismiss;
  QLabel* m_label = nullptr;
  QToolButton* m_dismiss = nullptr;
};

// A support page's web view with the blocked-link notice laid over its bottom edge while the
// notice has a text.
class SupportWebNoticeHost final : public QWidget {
  Q_OBJECT
 public:
  explicit SupportWebNoticeHost(QWidget* webView, QWidget* parent = nullptr);
  // None hides the notice.
  void setNotice(const std::optional<QString>& text, std::function<void()> onDismiss);
  SupportBlockedLinkNotice* notice() const { return m_notice; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeNotice();
  SupportBlockedLinkNotice* m_notice = nullptr;
};
