#include "guide/views/about_privacy_and_credits_content.h"

#include "ui/controls/views/toggle_row.h"

#include <QVBoxLayout>

const QList<AboutPrivacyAndCreditsContent::Row>& AboutPrivacyAndCreditsContent::rows() {
  static const QList<Row> all{
      {QStringLiteral("lock.shield.fill"), QStringLiteral("Privacy"),
       QStringLiteral("Quillora is offline by default and cannot access the internet. If you want a screenshot of a "
                      "full web page, or a recording of a full web page, those use two separate opt-in in-app "
                      "browsers—Web Capture and the Recording Browser. Turn them on in Settings → App Behavior → "
                      "General → In-App Browser Internet Access.")},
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
