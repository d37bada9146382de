#pragma once

#include <QColor>
#include <QWidget>

class GlassyButton;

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

  // Opens the contact page; does nothing when its address cannot be formed.
  static void openSupportContactPage();
  // Registers the sheet as the content of its guide window.
  static void registerContent();

 private:
  GlassyButton* m_contact = nullptr;
};
