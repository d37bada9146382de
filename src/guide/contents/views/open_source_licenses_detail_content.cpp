#include "guide/contents/views/open_source_licenses_detail_content.h"

#include "guide_windows/model/third_party_licences.h"
#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/system_colors.h"
#include "ui/theme/views/themed_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace open_source_licenses_detail {

QWidget* licenceDivider() {
  auto* frame = new QWidget;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* line = new QFrame;
  line->setObjectName(QStringLiteral("openSourceLicensesDivider"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  layout->addWidget(line);
  return frame;
}

QWidget* licenceParagraph(const QString& text) {
  return GuideViewParts::text(text, SettingsTextStyle::body);
}

}  // namespace open_source_licenses_detail

using namespace open_source_licenses_detail;

QUrl OpenSourceLicensesDetailContent::sevenZipWebsite() { return ThirdPartyLicences::components().at(0).website; }
QUrl OpenSourceLicensesDetailContent::libwebpWebsite() { return ThirdPartyLicences::components().at(1).website; }

OpenSourceLicensesDetailContent::OpenSourceLicensesDetailContent(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OpenSourceLicensesDetailContent"));
  m_column = new QWidget;
  m_column->setObjectName(QStringLiteral("openSourceLicensesColumn"));
  auto* stack = new QVBoxLayout(m_column);
  stack->setContentsMargins(28, 28, 28, 28);
  stack->setSpacing(24);
  stack->addWidget(licenceParagraph(
      QStringLiteral("Quillora is built on the open-source components below. Each is used under the licence named "
                     "with it.")));
  for (const ThirdPartyComponent& component : ThirdPartyLicences::components()) {
    const QString libraries = component.libraries.isEmpty()
                                  ? QStringLiteral("A separate program Quillora runs")
                                  : QStringLiteral("Libraries: ") + component.libraries.join(QStringLiteral(", "))
                                                                        .replace(QLatin1Char('*'), QString());
    stack->addWidget(componentBlock(component.name, libraries, component.licenceText,
                                    component.name.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" website"),
                                    component.website, QStringLiteral("Licence: ") + component.licence));
    stack->addWidget(licenceDivider());
  }
  stack->addWidget(licenceParagraph(
      QStringLiteral("This application is provided free of charge and is not affiliated with, endorsed by, or sponsored "
                     "by the authors or organizations listed above.")));
  stack->addWidget(licenceParagraph(
      QStringLiteral("All third-party components remain the property of their respective copyright holders.")));
  stack->addWidget(licenceParagraph(
      QStringLiteral("The full licence text of each component is installed with it; on Debian and Ubuntu it is in "
                     "/usr/share/doc/<package>/copyright.")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(m_column, 1200, false));
}

QWidget* OpenSourceLicensesDetailContent::componentBlock(const QString& title, const QString& credit,
                                                         const QString& licence, const QString& linkLabel,
                                                         const QUrl& link, const QString& usage) {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("openSourceLicensesComponent"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(GuideViewParts::text(title, SettingsTextStyle::title3, QFont::Bold));
  column->addWidget(GuideViewParts::text(credit, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  column->addWidget(licenceParagraph(licence));
  auto* button = new GlassyButton(linkLabel);
  button->setObjectName(QStringLiteral("openSourceLicensesLink"));
  button->setColor(GuideViewParts::adjusted(SystemColors::teal()));
  button->setProminent(true);
  button->setCompact(false);
  button->setAccessibleName(linkLabel);
  button->setToolTip(link.toString());
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(button, &QAbstractButton::clicked, this, [link] { GuideContentParts::openGuideLink(link); });
  m_links << button;
  column->addWidget(button);
  column->addWidget(licenceParagraph(usage));
  return block;
}
