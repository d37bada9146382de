#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

// The memory every movie writer of the process together may keep converted pictures waiting in
// for its encoder. Several recordings at once (one file per window) share one machine: each
// writer joins with the size of its pictures and how many it would like to hold, and the budget
// is divided so that none gets more than it asked for and what one leaves unused goes to the
// others in equal parts (a small window's writer takes only the little it needs; two screens'
// writers get half each). A writer that joins or leaves moves the others' shares at once. A share
// does not fall below kMinimumPictures, the queue any writer has, while the minimums of all fit;
// beyond that the budget holds still, and the minimum shrinks for all alike. A writer for which
// not one picture is left (every other keeping one) is refused.
//
// The budget's size is asked for when a writer joins while none is in it, and stays while any is.
class ConvertedPictureBudget {
 public:
  static constexpr int kMinimumPictures = 16;

  class Share {
   public:
    ~Share();  // leaves the budget
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    // The pictures this writer may hold now.
    int pictures() const { return m_pictures.load(std::memory_order_relaxed); }

    struct Members;

   private:
    friend class ConvertedPictureBudget;
    Share(std::shared_ptr<Members> members, size_t pictureBytes, int wanted)
        : m_members(std::move(members)), m_pictureBytes(pictureBytes), m_wanted(wanted) {}
    std::shared_ptr<Members> m_members;
    const size_t m_pictureBytes;
    const int m_wanted;
    std::atomic<int> m_pictures{kMinimumPictures};
  };

  // `totalBytes` gives the budget's size in bytes when it is asked for.
  explicit ConvertedPictureBudget(std::function<size_t()> totalBytes);
  ~ConvertedPictureBudget();
  // The process's own: 384 MiB, or an eighth of the memory available to the process where
  // that is less (AvailableMemory).
  static ConvertedPictureBudget& shared();

  // Joins with pictures of `pictureBytes` each, `wantedPictures` of them at most; none when the
  // budget cannot hold one more picture beside one of each writer in it.
  std::shared_ptr<Share> join(size_t pictureBytes, int wantedPictures);
  // The budget's size while any writer is in it (0 while none is), and the bytes the shares add
  // up to now.
  size_t totalBytes() const;
  size_t sharedBytes() const;
  int writers() const;

 private:
  std::shared_ptr<Share::Members> m_members;
};
