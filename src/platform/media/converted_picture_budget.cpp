#include "platform/media/converted_picture_budget.h"
#include "platform/media/available_memory.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
constexpr size_t kBudgetBytes = size_t(384) << 20;
}

struct ConvertedPictureBudget::Share::Members {
  std::mutex mutex;
  std::function<size_t()> total;
  size_t currentTotal = 0;
  std::vector<Share*> shares;

  // Each share, the smallest wish first, gets what it wants or an equal part of what is left,
  // whichever is less: what a small wish leaves goes to the larger ones.
  void divide() {
    std::vector<Share*> order = shares;
    const auto want = [](const Share* share) { return share->m_pictureBytes * size_t(std::max(share->m_wanted, 0)); };
    std::stable_sort(order.begin(), order.end(), [&](const Share* a, const Share* b) { return want(a) < want(b); });
    size_t left = currentTotal;
    for (size_t i = 0; i < order.size(); ++i) {
      Share* share = order[i];
      const size_t given = std::min(want(share), left / (order.size() - i));
      left -= given;
      const size_t pictures = given / std::max<size_t>(share->m_pictureBytes, 1);
      const int most = std::max(share->m_wanted, kMinimumPictures);
      share->m_pictures.store(int(std::clamp<size_t>(pictures, size_t(kMinimumPictures), size_t(most))),
                              std::memory_order_relaxed);
    }
  }
};

ConvertedPictureBudget::ConvertedPictureBudget(std::function<size_t()> totalBytes)
    : m_members(std::make_shared<Share::Members>()) {
  m_members->total = std::move(totalBytes);
}

ConvertedPictureBudget::~ConvertedPictureBudget() = default;

ConvertedPictureBudget& ConvertedPictureBudget::shared() {
  // Never destroyed: shares may be let go of while the process exits.
  static auto* budget = new ConvertedPictureBudget([] {
    const size_t available = AvailableMemory::bytes();
    return available ? std::min(kBudgetBytes, available / 8) : kBudgetBytes;
  });
  return *budget;
}

std::shared_ptr<ConvertedPictureBudget::Share> ConvertedPictureBudget::join(size_t pictureBytes, int wantedPictures) {
  std::shared_ptr<Share> share(new Share(m_members, std::max<size_t>(pictureBytes, 1), wantedPictures));
  std::lock_guard lock(m_members->mutex);
  if (m_members->shares.empty()) m_members->currentTotal = m_members->total ? m_members->total() : 0;
  m_members->shares.push_back(share.get());
  m_members->divide();
  return share;
}

ConvertedPictureBudget::Share::~Share() {
  std::lock_guard lock(m_members->mutex);
  std::erase(m_members->shares, this);
  if (m_members->shares.empty()) m_members->currentTotal = 0;
  else m_members->divide();
}

size_t ConvertedPictureBudget::totalBytes() const {
  std::lock_guard lock(m_members->mutex);
  return m_members->currentTotal;
}

size_t ConvertedPictureBudget::sharedBytes() const {
  std::lock_guard lock(m_members->mutex);
  size_t bytes = 0;
  for (const Share* share : m_members->shares) bytes += share->m_pictureBytes * size_t(share->pictures());
  return bytes;
}
