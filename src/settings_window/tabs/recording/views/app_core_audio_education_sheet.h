#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class GlassyButton;
class QLabel;
class QUrl;

// The AppCore audio guide: what the engine records, the two audio modes, Audio Only capture, the
// audio input list, virtual devices, four questions with their answers and a way to reach
// support. Read-only; its one action, "Contact Us", opens the support contact page in the
// default browser. The content of the "appCoreAudioEducation" guide window.
class AppCoreAudioEducationSheet : public QWidget {
  Q_OBJECT
 public:
  AppCoreAudioEducationSheet(const QColor& tealAccent, const QColor& perAppRoutingIconAccent, QWidget* parent = nullptr);

  GlassyButton* contactButton() const { return m_contact; }
  // The headings of the text sections and the questions, in page order.
  QStringList headings() const;
  QStringList questions() const;

  // Opens the contact page with `open` (empty: the default browser); why it could not, in plain
  // words, or empty when it opened.
  static QString openSupportContactPage(const std::function<bool(const QUrl&)>& open = {});
  // What "Contact Us" opens the page with (tests); empty: the default browser.
  void setUrlOpener(std::function<bool(const QUrl&)> open) { m_open = std::move(open); }
  // What the sheet says under "Contact Us" when the page could not be opened; empty otherwise.
  QString contactProblem() const;
  // Registers the sheet as the content of its guide window.
  static void registerContent();

 private:
  GlassyButton* m_contact = nullptr;
  QLabel* m_contactProblem = nullptr;
  std::function<bool(const QUrl&)> m_open;
};
