#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class SupportServiceConfiguration;

// The support web site's pages that the support cards open in the default browser.
enum class SupportDestination { knowledgeBase, contactUs, ticketStatus, vulnerabilityDisclosure, privacyPolicy, termsOfService };

namespace SupportDestinations {

// Every destination, in the order the cards list them.
QList<SupportDestination> all();
QString path(SupportDestination destination);
// The site's origin followed by the destination's path.
QUrl url(SupportDestination destination);
QUrl url(SupportDestination destination, const SupportServiceConfiguration& configuration);

}  // namespace SupportDestinations
