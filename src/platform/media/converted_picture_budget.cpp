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

  // Bytes of one picture of every share: what each more picture all round costs.
  size_t onePictureEach(size_t extra = 0) const {
    size_t bytes = extra;
    for (const Share* share : shares) bytes += share->m_pictureBytes;
    return bytes;
  }

  // Every share gets a level of bytes, within its floor and its wish: the same level for all, as
  // high as the budget allows, so that what a small wish leaves goes to the others in equal parts.
  // The floor is the minimum queue, or, where the minimums of so many writers would not fit, as
  // many pictures for each as do: the budget is what the memory holds, and a shorter queue only
  // skips ticks under a load the encoders cannot keep up with, which the counts then tell.
  void divide() {
    if (shares.empty()) return;
    const size_t perPicture = onePictureEach();
    const size_t floorPictures = std::min(size_t(kMinimumPictures), currentTotal / std::max<size_t>(perPicture, 1));
    const auto lowest = [&](const Share* share) { return share->m_pictureBytes * floorPictures; };
    const auto highest = [&](const Share* share) {
      return std::max(share->m_pictureBytes * size_t(std::max(share->m_wanted, 0)), lowest(share));
    };
    const auto taken = [&](size_t level) {
      size_t sum = 0;
      for (const Share* share : shares) sum += std::clamp(level, lowest(share), highest(share));
      return sum;
    };
    size_t below = 0;  // fits: every floor does
    size_t above = currentTotal + 1;
    while (above - below > 1) {
      const size_t level = below + (above - below) / 2;
      (taken(level) <= currentTotal ? below : above) = level;
    }
    for (Share* share : shares) {
      const size_t given = std::clamp(below, lowest(share), highest(share));
      share->m_pictures.store(int(given / share->m_pictureBytes), std::memory_order_relaxed);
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
  const size_t total = m_members->shares.empty() ? (m_members->total ? m_members->total() : 0) : m_members->currentTotal;
  if (m_members->onePictureEach(share->m_pictureBytes) > total) return nullptr;
  m_members->currentTotal = total;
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

int ConvertedPictureBudget::writers() const {
  std::lock_guard lock(m_members->mutex);
  return int(m_members->shares.size());
}
