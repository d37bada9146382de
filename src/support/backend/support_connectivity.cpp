#include "support/backend/support_connectivity.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QNetworkInformation>
#include <QObject>
#include <memory>

namespace support_connectivity_detail {

QNetworkInformation* networkInformation() {
  // Loaded once for the process; a computer without NetworkManager (or without a system bus)
  // has no reports to give, and every probe then answers false.
  static QNetworkInformation* information = [] {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByName(QStringLiteral("networkmanager")))
      qlog(QStringLiteral("🌐 NetworkManager reachability unavailable; support connectivity checks answer connected"));
    return QNetworkInformation::instance();
  }();
  return information;
}

// One probe's answer, given once: whichever of the first report and the time-out comes first.
struct ProbeResume {
  bool resumed = false;
  std::function<void(bool)> completion;
  QMetaObject::Connection report;
  bool resume(bool disconnected, Scheduler& scheduler) {
    if (resumed) return false;
    resumed = true;
    QObject::disconnect(report);
    scheduler.async([completion = std::move(completion), disconnected] { completion(disconnected); });
    return true;
  }
};

}  // namespace support_connectivity_detail

namespace SupportConnectivity {

void isDisconnected(std::function<void(bool)> completion) { isDisconnected(std::move(completion), Scheduler::main()); }

void isDisconnected(std::function<void(bool)> completion, Scheduler& scheduler) {
  using namespace support_connectivity_detail;
  auto probe = std::make_shared<ProbeResume>();
  probe->completion = std::move(completion);
  QNetworkInformation* information = networkInformation();
  if (!information) {
    probe->resume(false, scheduler);
    return;
  }
  const QNetworkInformation::Reachability now = information->reachability();
  if (now != QNetworkInformation::Reachability::Unknown) {
    probe->resume(now == QNetworkInformation::Reachability::Disconnected, scheduler);
    return;
  }
  Scheduler* clock = &scheduler;
  probe->report = QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                                   [probe, clock](QNetworkInformation::Reachability reachability) {
                                     probe->resume(reachability == QNetworkInformation::Reachability::Disconnected, *clock);
                                   });
  scheduler.after(1000, [probe, clock] { probe->resume(false, *clock); });
}

}  // namespace SupportConnectivity
