#include "guide/views/about_privacy_and_credits_content.h"

#include "ui/controls/views/toggle_row.h"

#include <QVBoxLayout>

const QList<AboutPrivacyAndCreditsContent::Row>& AboutPrivacyAndCreditsContent::rows() {
  static const QList<Row> all{
      {QStringLiteral("lock.shield.fill"), QStringLiteral("Privacy"),
       QStringLiteral("Your screenshots and recordings stay on this computer: Quillora uploads none of them. It goes "
                      "online only to check for and download updates (Support → Updates sets how often, or never), "
                      "for Get Help and Live Chat on Support, and in the two opt-in in-app browsers that capture or "
                      "record a full web page—Web Capture and the Recording Browser. Turn those on in Settings → App "
                      "Behavior → General → In-App Browser Internet Access.")},
      {QStringLiteral("person.circle.fill"), QStringLiteral("The Quillora team"),
       QStringLiteral("Quillora is developed and designed by the Quillora team, who made its interface and "
                      "application design.")},
      {QStringLiteral("hammer.fill"), QStringLiteral("Qt Widgets & Qt WebEngine"),
       QStringLiteral("Quillora is a native Linux application built with Qt Widgets and Qt WebEngine.")},
      {QStringLiteral("waveform"), QStringLiteral("Per-App Audio"),
       QStringLiteral("Optional third-party virtual or routing audio tools can be used with AppCore Per-App Audio when "
                      "you install and configure them yourself; Quillora does not bundle those tools.")}};
  return all;
}

AboutPrivacyAndCreditsContent::AboutPrivacyAndCreditsContent(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("aboutPrivacyAndCredits"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 28, 28, 28);
  layout->setSpacing(16);
  for (const Row& row : rows()) {
    auto* feature = new FeatureRow(row.icon, row.title, row.description);
    feature->setObjectName(QStringLiteral("privacyAndCreditsRow"));
    feature->setAccessibleName(row.title);
    feature->setAccessibleDescription(row.description);
    layout->addWidget(feature);
  }
  layout->addStretch(1);
}
