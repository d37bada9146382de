#include "support/backend/support_destination.h"

#include "support/backend/support_service_configuration.h"

namespace SupportDestinations {

QList<SupportDestination> all() {
  return {SupportDestination::knowledgeBase,           SupportDestination::contactUs,
          SupportDestination::ticketStatus,            SupportDestination::vulnerabilityDisclosure,
          SupportDestination::privacyPolicy,           SupportDestination::termsOfService};
}

QString path(SupportDestination destination) {
  switch (destination) {
    case SupportDestination::knowledgeBase: return QStringLiteral("/knowledge-base");
    case SupportDestination::contactUs: return QStringLiteral("/contact");
    case SupportDestination::ticketStatus: return QStringLiteral("/ticket-status");
    case SupportDestination::vulnerabilityDisclosure: return QStringLiteral("/vulnerability-disclosure");
    case SupportDestination::privacyPolicy: return QStringLiteral("/privacy");
    case SupportDestination::termsOfService: return QStringLiteral("/terms");
  }
  return QStringLiteral("/");
}

QUrl url(SupportDestination destination) { return url(destination, SupportServiceConfiguration::shared()); }

QUrl url(SupportDestination destination, const SupportServiceConfiguration& configuration) {
  QUrl address = configuration.origin();
  address.setPath(path(destination));
  return address;
}

}  // namespace SupportDestinations
