#include "platform/media/fragmented_movie_salvage.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace FragmentedMovieSalvage {

namespace {

uint32_t salvageBigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t salvageBigEndian64(const unsigned char* p) {
  return (uint64_t(salvageBigEndian32(p)) << 32) | salvageBigEndian32(p + 4);
}

void salvagePut32(QByteArray* out, uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out->append(bytes, 4);
}

QByteArray salvageBox(const char* type, const QByteArray& payload) {
  QByteArray box;
  salvagePut32(&box, uint32_t(8 + payload.size()));
  box.append(type, 4);
  box.append(payload);
  return box;
}

bool salvageIsBoxType(const unsigned char* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7e) return false;
  return true;
}

bool salvageReadAt(int fd, unsigned char* buffer, size_t length, int64_t offset) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, buffer + done, length - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// A top-level box as found in the file; `size` is what its header declares.
struct TopBox {
  char type[4];
  int64_t offset = 0;
  int64_t size = 0;
  int headerLength = 8;
  bool whole = false;
};

// A box inside a box read into memory.
struct Child {
  const unsigned char* start = nullptr;  // the header
  const unsigned char* payload = nullptr;
  size_t size = 0;
  size_t payloadLength = 0;
  bool is(const char* type) const { return std::memcmp(start + 4, type, 4) == 0; }
};

bool salvageChildren(const unsigned char* p, size_t length, std::vector<Child>* out) {
  size_t offset = 0;
  while (offset < length) {
    if (length - offset < 8) return false;
    const unsigned char* header = p + offset;
    uint64_t size = salvageBigEndian32(header);
    size_t headerLength = 8;
    if (size == 1) {
      if (length - offset < 16) return false;
      size = salvageBigEndian64(header + 8);
      headerLength = 16;
    } else if (size == 0) {
      size = length - offset;
    }
    if (size < headerLength || size > length - offset) return false;
    out->push_back({header, header + headerLength, size_t(size), size_t(size) - headerLength});
    offset += size_t(size);
  }
  return true;
}

struct Track {
  uint32_t timescale = 0;
  bool picture = false;
  uint32_t defaultDuration = 0;
  uint32_t defaultSize = 0;
  int64_t end = 0;  // decode time after its last sample so far
};

struct Trun {
  QByteArray head;        // version, flags, and the fields before the entries (the count left out)
  QByteArray entries;
  int entryLength = 0;
  uint32_t count = 0;
  uint32_t kept = 0;
};

struct Traf {
  uint32_t trackId = 0;
  int64_t base = 0;  // where its tables' data offsets count from
  QByteArray boxes;  // tfhd and tfdt, as they are
  std::vector<Trun> truns;
};

// Samples of one table that follow one another with the same size and duration, as one record:
// a table of countless samples without entries of their own costs what one of them does.
struct Run {
  int fragment = 0;
  int traf = 0;
  int trun = 0;
  int64_t first = 0;     // the track's index of its first sample
  int64_t count = 0;
  int64_t position = 0;  // of its first sample
  int64_t size = 0;      // of each
  int64_t start = 0;     // its first sample's decode time, in the track's timescale
  int64_t duration = 0;  // of each
  int64_t onDisk = 0;    // how many of its first samples are wholly on disk
  int64_t end() const { return first + count; }
  int64_t startOf(int64_t index) const { return start + (index - first) * duration; }
};

struct Fragment {
  int64_t moofOffset = 0;
  int64_t moofSize = 0;
  int64_t dataStart = 0;  // where the "mdat" payload starts (or would)
  int64_t dataEnd = 0;    // where the "mdat" ends (or would)
  int64_t dataInFile = 0; // where its data really ends: a cut "mdat" claims what never came
  int dataHeaderLength = 8;
  bool cut = false;       // its "mdat" runs past the end of the file (or is missing)
  bool retimed = false;   // a kept sample's duration changed: its tables are written again
  QByteArray mfhd;
  std::vector<Traf> trafs;
};

bool readBox(int fd, const TopBox& box, QByteArray* out) {
  if (box.size > 16 * 1024 * 1024) return false;  // tables, never that large
  out->resize(int(box.size));
  return salvageReadAt(fd, reinterpret_cast<unsigned char*>(out->data()), size_t(box.size), box.offset);
}

bool readMovieHeader(const QByteArray& moov, int headerLength, std::map<uint32_t, Track>* tracks) {
  const auto* data = reinterpret_cast<const unsigned char*>(moov.constData());
  std::vector<Child> top;
  if (!salvageChildren(data + headerLength, size_t(moov.size() - headerLength), &top)) return false;
  std::map<uint32_t, Track> found;
  for (const Child& box : top) {
    if (box.is("trak")) {
      std::vector<Child> trak;
      if (!salvageChildren(box.payload, box.payloadLength, &trak)) return false;
      uint32_t id = 0;
      Track track;
      for (const Child& part : trak) {
        if (part.is("tkhd") && part.payloadLength >= 24) {
          id = salvageBigEndian32(part.payload + (part.payload[0] == 1 ? 20 : 12));
        } else if (part.is("mdia")) {
          std::vector<Child> mdia;
          if (!salvageChildren(part.payload, part.payloadLength, &mdia)) return false;
          for (const Child& media : mdia) {
            if (media.is("mdhd") && media.payloadLength >= 24)
              track.timescale = salvageBigEndian32(media.payload + (media.payload[0] == 1 ? 20 : 12));
            else if (media.is("hdlr") && media.payloadLength >= 12)
              track.picture = std::memcmp(media.payload + 8, "vide", 4) == 0;
          }
        }
      }
      if (id == 0 || track.timescale == 0) return false;
      found[id] = track;
    } else if (box.is("mvex")) {
      std::vector<Child> mvex;
      if (!salvageChildren(box.payload, box.payloadLength, &mvex)) return false;
      for (const Child& trex : mvex) {
        if (!trex.is("trex") || trex.payloadLength < 24) continue;
        Track& track = found[salvageBigEndian32(trex.payload + 4)];
        track.defaultDuration = salvageBigEndian32(trex.payload + 12);
        track.defaultSize = salvageBigEndian32(trex.payload + 16);
      }
    }
  }
  for (const auto& [id, track] : found)
    if (track.timescale == 0) return false;
  *tracks = std::move(found);
  return !tracks->empty();
}

// Reads one fragment's tables into `fragment` and its samples into `samples` (per track).
bool readFragment(const QByteArray& moof, int headerLength, int index, Fragment* fragment,
                  std::map<uint32_t, Track>* tracks, std::map<uint32_t, std::vector<Run>>* runs) {
  const auto* data = reinterpret_cast<const unsigned char*>(moof.constData());
  std::vector<Child> parts;
  if (!salvageChildren(data + headerLength, size_t(moof.size() - headerLength), &parts)) return false;
  const uint64_t dataRoom = uint64_t(std::max<int64_t>(0, fragment->dataEnd - fragment->dataStart));
  // What a cut "mdat" declares is no bound on what is read: it may claim gigabytes the file never
  // held. Samples are taken while they can be on disk, a byte each at least; the first one past
  // that ends its run (nothing after it is kept), so the cost follows the bytes really there.
  const uint64_t roomInFile = uint64_t(std::max<int64_t>(0, fragment->dataInFile - fragment->dataStart));
  uint64_t taken = 0;
  uint64_t sampleCount = 0;
  for (const Child& part : parts) {
    if (part.is("mfhd")) {
      fragment->mfhd = QByteArray(reinterpret_cast<const char*>(part.start), int(part.size));
      continue;
    }
    if (!part.is("traf")) return false;  // tables of a kind these files never hold
    std::vector<Child> boxes;
    if (!salvageChildren(part.payload, part.payloadLength, &boxes) || boxes.empty() || !boxes[0].is("tfhd")) return false;
    const Child& tfhd = boxes[0];
    if (tfhd.payloadLength < 8) return false;
    const uint32_t tfhdFlags = salvageBigEndian32(tfhd.payload) & 0xffffff;
    Traf traf;
    traf.trackId = salvageBigEndian32(tfhd.payload + 4);
    const auto found = tracks->find(traf.trackId);
    if (found == tracks->end()) return false;
    Track& track = found->second;
    size_t field = 8;
    const auto take = [&](size_t length) -> const unsigned char* {
      if (field + length > tfhd.payloadLength) return nullptr;
      const unsigned char* at = tfhd.payload + field;
      field += length;
      return at;
    };
    int64_t base = fragment->moofOffset;
    uint32_t defaultDuration = track.defaultDuration;
    uint32_t defaultSize = track.defaultSize;
    if (tfhdFlags & 0x1) {
      const unsigned char* at = take(8);
      if (!at) return false;
      base = int64_t(salvageBigEndian64(at));
    } else if (!(tfhdFlags & 0x20000)) {
      return false;  // data placed after the previous track's: never written so here
    }
    if ((tfhdFlags & 0x2) && !take(4)) return false;
    if (tfhdFlags & 0x8) {
      const unsigned char* at = take(4);
      if (!at) return false;
      defaultDuration = salvageBigEndian32(at);
    }
    if (tfhdFlags & 0x10) {
      const unsigned char* at = take(4);
      if (!at) return false;
      defaultSize = salvageBigEndian32(at);
    }
    traf.boxes.append(reinterpret_cast<const char*>(tfhd.start), int(tfhd.size));
    traf.base = base;
    int64_t time = track.end;
    int64_t position = base;
    std::vector<Run>& trackRuns = (*runs)[traf.trackId];
    for (size_t b = 1; b < boxes.size(); ++b) {
      const Child& box = boxes[b];
      if (box.is("tfdt")) {
        if (box.payloadLength < 8) return false;
        time = box.payload[0] == 1 ? (box.payloadLength < 12 ? -1 : int64_t(salvageBigEndian64(box.payload + 4)))
                                   : int64_t(salvageBigEndian32(box.payload + 4));
        if (time < 0) return false;
        traf.boxes.append(reinterpret_cast<const char*>(box.start), int(box.size));
        continue;
      }
      if (!box.is("trun") || box.payloadLength < 8) return false;
      const uint32_t flags = salvageBigEndian32(box.payload) & 0xffffff;
      Trun trun;
      trun.count = salvageBigEndian32(box.payload + 4);
      size_t at = 8;
      if (flags & 0x1) {
        if (at + 4 > box.payloadLength) return false;
        if (__builtin_add_overflow(base, int64_t(int32_t(salvageBigEndian32(box.payload + at))), &position))
          return false;
        at += 4;
      }
      if (flags & 0x4) at += 4;
      trun.entryLength = 4 * (((flags & 0x100) ? 1 : 0) + ((flags & 0x200) ? 1 : 0) + ((flags & 0x400) ? 1 : 0) +
                              ((flags & 0x800) ? 1 : 0));
      if (at > box.payloadLength || uint64_t(trun.count) * uint64_t(trun.entryLength) > box.payloadLength - at)
        return false;
      // Every sample takes at least a byte of the fragment's data: a count the data could not
      // hold is no table of ours.
      sampleCount += trun.count;
      if (sampleCount > dataRoom) return false;
      trun.head = QByteArray(reinterpret_cast<const char*>(box.payload), 4) +
                  QByteArray(reinterpret_cast<const char*>(box.payload + 8), int(at - 8));
      trun.entries = QByteArray(reinterpret_cast<const char*>(box.payload + at), int(trun.count) * trun.entryLength);
      // `count` samples of `size` bytes and `duration` each, from `position` and `time` on; false
      // for places or times beyond the range. The first sample that cannot be on disk is kept
      // (it stays unkept) and ends what is read: `ended`.
      bool ended = false;
      const auto takeSamples = [&](int64_t count, int64_t size, int64_t duration) -> bool {
        const bool inData = position >= fragment->dataStart && position <= fragment->dataInFile;
        int64_t fit = inData ? count : 0;
        if (inData && size > 0) fit = std::min(fit, (fragment->dataInFile - position) / size);
        fit = std::min<int64_t>(fit, int64_t(roomInFile > taken ? std::min<uint64_t>(roomInFile - taken, uint64_t(count)) : 0));
        const auto append = [&](int64_t n, int64_t bytes) {
          Run* last = trackRuns.empty() ? nullptr : &trackRuns.back();
          if (last && last->fragment == index && last->traf == int(fragment->trafs.size()) &&
              last->trun == int(traf.truns.size()) && last->size == bytes && last->duration == duration &&
              last->position + last->count * last->size == position && last->startOf(last->end()) == time) {
            last->count += n;
            return;
          }
          Run run;
          run.fragment = index;
          run.traf = int(fragment->trafs.size());
          run.trun = int(traf.truns.size());
          run.first = last ? last->end() : 0;
          run.count = n;
          run.position = position;
          run.size = bytes;
          run.start = time;
          run.duration = duration;
          trackRuns.push_back(run);
        };
        if (fit > 0) {
          append(fit, size);
          int64_t bytes = 0;
          int64_t span = 0;
          if (__builtin_mul_overflow(fit, size, &bytes) || __builtin_mul_overflow(fit, duration, &span) ||
              __builtin_add_overflow(position, bytes, &position) || __builtin_add_overflow(time, span, &time))
            return false;
          taken += uint64_t(fit);
        }
        if (fit == count) return true;
        // Past what the file holds: recorded as not on disk, and nothing after it is read.
        const bool stillInData = position >= fragment->dataStart && position <= fragment->dataInFile;
        append(1, stillInData ? std::max<int64_t>(size, fragment->dataInFile - position + 1) : size);
        ++taken;
        ended = true;
        return true;
      };
      if (trun.entryLength == 0) {
        if (trun.count > 0 && !takeSamples(trun.count, defaultSize, defaultDuration)) return false;
      } else {
        const unsigned char* entry = box.payload + at;
        for (uint32_t i = 0; i < trun.count && !ended; ++i, entry += trun.entryLength) {
          int field32 = 0;
          const uint32_t duration = (flags & 0x100) ? salvageBigEndian32(entry + 4 * field32++) : defaultDuration;
          const uint32_t size = (flags & 0x200) ? salvageBigEndian32(entry + 4 * field32++) : defaultSize;
          if (!takeSamples(1, size, duration)) return false;
        }
      }
      traf.truns.push_back(std::move(trun));
    }
    track.end = time;
    fragment->trafs.push_back(std::move(traf));
  }
  return true;
}

// The fragment's tables with only its kept samples, and a "mdat" header right behind them up to
// `dataEnd`. The samples stay where they are: their places count from the fragment's start.
bool rebuildFragment(const Fragment& fragment, int64_t dataEnd, QByteArray* out) {
  QByteArray moof = fragment.mfhd;
  for (const Traf& traf : fragment.trafs) {
    QByteArray payload = traf.boxes;
    bool any = false;
    for (const Trun& trun : traf.truns) {
      if (trun.kept == 0) continue;
      any = true;
      QByteArray body = trun.head.left(4);
      salvagePut32(&body, trun.kept);
      body.append(trun.head.mid(4));
      body.append(trun.entries.left(int(trun.kept) * trun.entryLength));
      payload.append(salvageBox("trun", body));
    }
    if (any) moof.append(salvageBox("traf", payload));
  }
  moof = salvageBox("moof", moof);
  const int64_t dataSize = dataEnd - (fragment.moofOffset + moof.size());
  if (moof.size() > fragment.moofSize || dataSize < 8 || dataSize > int64_t(std::numeric_limits<uint32_t>::max()))
    return false;
  salvagePut32(&moof, uint32_t(dataSize));
  moof.append("mdat", 4);
  *out = moof;
  return true;
}

// How far behind its pictures a recording's sound may be written: a microphone hands its sound
// over up to a second and a half late.
constexpr double kSoundBehindPictures = 2.0;
// How near the end its writer noted a sound track must end on disk to count as having ended
// there: a few sound buffers (the encoder's own delay and its grouping of samples).
constexpr double kSoundSourceEndSlack = 0.1;
// How far past the sound's end a kept part's last picture may end as it was written: half a
// sound buffer, as the sound is cut to the pictures.
constexpr double kPictureAfterSoundSlack = 0.01;

// Which samples stay: every track's samples up to its first one not wholly on disk, the pictures
// no further than the sound that was written behind them, and of the sound no more than reaches
// the end of the last picture kept.
bool planKeptPart(int fd, const std::vector<TopBox>& boxes, const TopBox& moovBox, double soundSourceEnded,
                  bool ownTables, Layout* layout) {
  QByteArray moov;
  std::map<uint32_t, Track> tracks;
  if (!readBox(fd, moovBox, &moov) || !readMovieHeader(moov, moovBox.headerLength, &tracks)) return false;
  for (const auto& [id, track] : tracks)
    if (track.picture) layout->pictureTrack = true;
  std::vector<Fragment> fragments;
  std::map<uint32_t, std::vector<Run>> runs;
  int64_t firstFragment = -1;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TopBox& box = boxes[i];
    if (std::memcmp(box.type, "moof", 4) != 0) continue;
    if (!box.whole) break;
    if (firstFragment < 0) firstFragment = box.offset;
    Fragment fragment;
    fragment.moofOffset = box.offset;
    fragment.moofSize = box.size;
    const TopBox* data = i + 1 < boxes.size() && std::memcmp(boxes[i + 1].type, "mdat", 4) == 0 ? &boxes[i + 1] : nullptr;
    if (data) {
      fragment.dataHeaderLength = data->headerLength;
      fragment.dataStart = data->offset + data->headerLength;
      fragment.dataEnd = data->size > std::numeric_limits<int64_t>::max() - data->offset
                             ? std::numeric_limits<int64_t>::max()
                             : data->offset + data->size;
      fragment.cut = !data->whole;
      fragment.dataInFile = std::min(fragment.dataEnd, layout->fileSize);
    } else {
      if (i + 1 < boxes.size()) return false;  // a fragment without its data, yet more follows
      break;  // its data not begun: none of its samples is on disk
    }
    // Tables that cannot be read (or point outside a whole fragment's data) end what is kept:
    // the fragments before them stay as they are.
    const std::map<uint32_t, Track> tracksBefore = tracks;
    std::map<uint32_t, size_t> runsBefore;
    for (const auto& [id, list] : runs) runsBefore[id] = list.size();
    QByteArray moof;
    bool usable = readBox(fd, box, &moof) &&
                  readFragment(moof, box.headerLength, int(fragments.size()), &fragment, &tracks, &runs);
    for (auto& [id, list] : runs) {
      for (size_t r = runsBefore[id]; usable && !fragment.cut && r < list.size(); ++r)
        usable = list[r].position >= fragment.dataStart &&
                 list[r].position + list[r].count * list[r].size <= fragment.dataEnd;
    }
    if (!usable) {
      tracks = tracksBefore;
      for (auto& [id, list] : runs) list.resize(runsBefore[id]);
      break;
    }
    fragments.push_back(std::move(fragment));
    if (fragments.back().cut) break;
  }
  if (fragments.empty()) return false;

  // On disk: inside its fragment's data and before the end of the file. A run's places only grow,
  // so its samples on disk are its first ones.
  for (auto& [id, list] : runs) {
    for (Run& run : list) {
      const Fragment& fragment = fragments[size_t(run.fragment)];
      const int64_t limit = std::min(fragment.dataEnd, layout->fileSize);
      if (run.position < fragment.dataStart || run.position > limit) continue;
      run.onDisk = run.size == 0 ? run.count : std::min(run.count, (limit - run.position) / run.size);
    }
  }
  std::map<uint32_t, int64_t> kept;
  // The end of a track's first `count` samples, in seconds.
  const auto endOf = [&](uint32_t id, int64_t count) {
    if (count <= 0) return 0.0;
    const std::vector<Run>& list = runs[id];
    const auto run = std::prev(std::upper_bound(list.begin(), list.end(), count - 1,
                                                [](int64_t index, const Run& r) { return index < r.first; }));
    return double(run->startOf(count - 1) + run->duration) / tracks[id].timescale;
  };
  // The smallest count in [lo, hi] for which `holds` (which holds from some count on), else hi + 1.
  const auto firstCount = [](int64_t lo, int64_t hi, const auto& holds) {
    int64_t end = hi + 1;
    while (lo < end) {
      const int64_t middle = lo + (end - lo) / 2;
      if (holds(middle)) end = middle;
      else lo = middle + 1;
    }
    return end;
  };
  // Makes sample `index` of track `id` end at `end` (in the track's timescale) when it starts
  // before then and its duration can change alone: its table gives each sample one, or it is
  // the one sample its fragment keeps of the track, or (`ownTables`) it is given a table of its
  // own behind its table's kept samples. The sample gets a run of its own. False when its
  // duration is shared with samples kept before it and it gets no table of its own.
  const auto shortenSample = [&](uint32_t id, int64_t index, int64_t end) -> bool {
    std::vector<Run>& list = runs[id];
    auto run = std::prev(std::upper_bound(list.begin(), list.end(), index,
                                          [](int64_t at, const Run& r) { return at < r.first; }));
    const int64_t start = run->startOf(index);
    if (end <= start || end - start >= run->duration) return false;
    Traf& traf = fragments[size_t(run->fragment)].trafs[size_t(run->traf)];
    Trun& trun = traf.truns[size_t(run->trun)];
    const auto flagsOf = [](const char* field) {
      return (uint32_t(uint8_t(field[1])) << 16) | (uint32_t(uint8_t(field[2])) << 8) | uint8_t(field[3]);
    };
    // Where its duration is written: its own entry, or else the fragment's default for the
    // track, which only a sample kept alone in its fragment may change.
    int64_t inTrun = index - run->first;
    bool first = true;
    for (auto other = list.begin(); other != run; ++other) {
      if (other->fragment != run->fragment || other->traf != run->traf) continue;
      first = false;
      if (other->trun == run->trun) inTrun += other->count;
    }
    first = first && index == run->first;
    QByteArray* field = nullptr;
    int64_t at = 0;
    if ((flagsOf(trun.head.constData()) & 0x100) && trun.entryLength >= 4) {
      field = &trun.entries;
      at = inTrun * trun.entryLength;
    } else if (first && traf.boxes.size() >= 16 && traf.boxes.mid(4, 4) == "tfhd" && (flagsOf(traf.boxes.constData() + 8) & 0x8)) {
      field = &traf.boxes;
      at = 16 + ((flagsOf(traf.boxes.constData() + 8) & 0x1) ? 8 : 0) + ((flagsOf(traf.boxes.constData() + 8) & 0x2) ? 4 : 0);
    }
    const uint32_t duration = uint32_t(end - start);
    int ownTable = -1;
    if (!field) {
      // A table of one sample, its duration its own, its other fields as its old table gave them.
      // Its bytes stay where they are: the table points at them.
      const int64_t offset = run->position + (index - run->first) * run->size - traf.base;
      if (!ownTables || offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
        return false;
      const uint32_t flags = flagsOf(trun.head.constData());
      const bool firstFlags = (flags & 0x4) && inTrun == 0;
      Trun alone;
      alone.head = trun.head.left(1);  // its version: how a composition offset is signed
      const uint32_t aloneFlags = 0x1 | (firstFlags ? 0x4 : 0) | 0x100 | (flags & 0xe00);
      alone.head.append(char(aloneFlags >> 16)).append(char(aloneFlags >> 8)).append(char(aloneFlags));
      salvagePut32(&alone.head, uint32_t(int32_t(offset)));
      if (firstFlags) alone.head.append(trun.head.mid((flags & 0x1) ? 8 : 4, 4));  // behind its data offset
      salvagePut32(&alone.entries, duration);
      if (trun.entryLength > 0) alone.entries.append(trun.entries.mid(int(inTrun * trun.entryLength), trun.entryLength));
      alone.entryLength = alone.entries.size();
      alone.count = 1;
      // Behind every other table of the track in its fragment: none after it keeps a sample.
      ownTable = int(traf.truns.size());
      traf.truns.push_back(std::move(alone));
    } else {
      if (at + 4 > field->size()) return false;
      for (int b = 0; b < 4; ++b) (*field)[int(at) + b] = char(uint8_t(duration >> (24 - 8 * b)));
    }
    fragments[size_t(run->fragment)].retimed = true;
    // Split the run: what came before it, the sample itself, what follows (never kept: it is
    // the last one kept).
    Run alone = *run;
    alone.first = index;
    alone.count = 1;
    alone.position = run->position + (index - run->first) * run->size;
    alone.start = start;
    alone.duration = duration;
    if (ownTable >= 0) alone.trun = ownTable;
    alone.onDisk = std::min<int64_t>(1, std::max<int64_t>(0, run->onDisk - (index - run->first)));
    Run after = *run;
    after.first = index + 1;
    after.count = run->end() - after.first;
    after.position = alone.position + run->size;
    after.start = run->startOf(index + 1);
    after.onDisk = std::max<int64_t>(0, run->onDisk - (index + 1 - run->first));
    run->count = index - run->first;
    run->onDisk = std::min(run->onDisk, run->count);
    const auto place = run->count == 0 ? list.erase(run) : std::next(run);
    const auto next = list.insert(place, alone);
    if (after.count > 0) list.insert(std::next(next), after);
    return true;
  };
  bool pictures = false;
  for (auto& [id, list] : runs) {
    int64_t count = 0;
    for (const Run& run : list) {
      count += run.onDisk;
      if (run.onDisk < run.count) break;
    }
    kept[id] = count;
    if (!list.empty() && tracks[id].picture) pictures = true;
  }
  double keptEnd = 0;
  if (pictures) {
    double lastPicture = 0;
    for (auto& [id, list] : runs)
      if (tracks[id].picture) lastPicture = std::max(lastPicture, endOf(id, kept[id]));
    // The sound is written behind its pictures (a microphone's comes late and in bursts), so the
    // disk ends it early: the pictures after its end go too, to the picture that ends nearest it.
    // A track whose sound stopped long before (its source went away) keeps the pictures after it.
    double soundEnd = lastPicture;
    for (auto& [id, list] : runs) {
      if (tracks[id].picture || kept[id] == 0) continue;
      const double end = endOf(id, kept[id]);
      // Sound that ends where it begins (an empty first buffer) says nothing of where it stopped.
      if (end <= 0) continue;
      // Sound whose source went away ended there, not late on disk: the pictures go on after it.
      // Sound running on past that end is not the sound that ended, and lags as any other.
      if (soundSourceEnded > 0 && std::abs(end - soundSourceEnded) <= kSoundSourceEndSlack) continue;
      if (end < soundEnd && lastPicture - end <= kSoundBehindPictures) soundEnd = end;
    }
    if (soundEnd < lastPicture) {
      lastPicture = 0;
      for (auto& [id, list] : runs) {
        if (!tracks[id].picture) continue;
        int64_t& count = kept[id];
        if (count > 1) {
          // The picture shown when the sound ends (the first of pictures ending together): the
          // ends only grow with the count. The sound on disk stays whole.
          const int64_t showing = std::min(
              count, firstCount(1, count, [&](int64_t n) { return endOf(id, n) >= soundEnd - kPictureAfterSoundSlack; }));
          const double end = endOf(id, showing);
          count = firstCount(1, showing, [&](int64_t n) { return endOf(id, n) >= end; });
        }
        // A picture held for several ticks (a busy machine hands fewer over) may end far past
        // the sound: it is shown only until the sound ends.
        // Where its duration is one its table gives the samples before it too (pictures held
        // evenly) and its tables have no room for one of its own, it cannot change alone: the part
        // ends with the picture before it instead, and the sound is cut to that.
        if (count > 0 && endOf(id, count) - soundEnd > kPictureAfterSoundSlack &&
            !shortenSample(id, count - 1, int64_t(std::llround(soundEnd * tracks[id].timescale))) && count > 1) {
          const double before = endOf(id, count - 1);
          count = firstCount(1, count - 1, [&](int64_t n) { return endOf(id, n) >= before; });
        }
        lastPicture = std::max(lastPicture, endOf(id, count));
      }
    }
    // Sound ends within half a sound frame of the last picture's end: it keeps the samples whose
    // middle comes before it (the middles only grow).
    for (auto& [id, list] : runs) {
      if (tracks[id].picture || kept[id] == 0) continue;
      const double scale = tracks[id].timescale;
      const auto middleAfter = [&](int64_t n) {
        const auto run = std::prev(std::upper_bound(list.begin(), list.end(), n,
                                                    [](int64_t index, const Run& r) { return index < r.first; }));
        return (double(run->startOf(n)) + double(run->duration) / 2.0) / scale >= lastPicture;
      };
      kept[id] = firstCount(0, kept[id] - 1, middleAfter);
    }
    keptEnd = lastPicture;
  } else {
    for (const auto& [id, list] : runs) keptEnd = std::max(keptEnd, endOf(id, kept[id]));
  }

  // What each fragment keeps.
  std::vector<int64_t> total(fragments.size(), 0);
  std::vector<int64_t> keptIn(fragments.size(), 0);
  std::vector<int64_t> keptDataEnd(fragments.size(), 0);
  layout->keptSamples = 0;
  layout->keptPictures = 0;
  for (auto& [id, list] : runs) {
    for (const Run& run : list) {
      const size_t f = size_t(run.fragment);
      total[f] += run.count;
      const int64_t here = std::clamp<int64_t>(kept[id] - run.first, 0, run.count);
      if (here == 0) continue;
      keptIn[f] += here;
      fragments[f].trafs[size_t(run.traf)].truns[size_t(run.trun)].kept += uint32_t(here);
      keptDataEnd[f] = std::max(keptDataEnd[f], run.position + here * run.size);
      layout->keptSamples += here;
      if (tracks[id].picture) layout->keptPictures += here;
    }
  }
  int last = -1;
  for (size_t f = 0; f < fragments.size(); ++f)
    if (keptIn[f] > 0) last = int(f);
  layout->rewrites.clear();
  layout->keptSeconds = keptEnd;
  if (last < 0) {
    layout->keepLength = firstFragment;
    return true;
  }
  for (int f = 0; f <= last; ++f) {
    const Fragment& fragment = fragments[size_t(f)];
    const bool whole = !fragment.cut && !fragment.retimed && keptIn[size_t(f)] == total[size_t(f)];
    if (f == last) layout->keepLength = whole ? fragment.dataEnd : keptDataEnd[size_t(f)];
    if (whole) continue;
    Rewrite rewrite;
    rewrite.offset = fragment.moofOffset;
    if (!rebuildFragment(fragment, f == last ? layout->keepLength : fragment.dataEnd, &rewrite.bytes)) return false;
    layout->rewrites.push_back(std::move(rewrite));
  }
  return true;
}

}  // namespace

Layout scan(int fd, double soundSourceEnded) {
  Layout layout;
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return layout;
  layout.fileSize = int64_t(info.st_size);
  int64_t offset = 0;
  bool openFragment = false;  // a "moof" whose "mdat" has not been seen whole yet
  bool first = true;
  std::vector<TopBox> boxes;
  TopBox moov;
  while (offset + 8 <= layout.fileSize) {
    unsigned char header[16];
    if (!salvageReadAt(fd, header, 8, offset)) break;
    if (!salvageIsBoxType(header + 4)) break;
    int64_t size = salvageBigEndian32(header);
    int headerLength = 8;
    if (size == 1) {
      if (offset + 16 > layout.fileSize || !salvageReadAt(fd, header + 8, 8, offset + 8)) break;
      size = int64_t(salvageBigEndian64(header + 8));
      headerLength = 16;
    } else if (size == 0) {
      size = layout.fileSize - offset;  // runs to the end of the file
    }
    if (size < headerLength) break;
    const auto typeIs = [&](const char* type) { return std::memcmp(header + 4, type, 4) == 0; };
    if (first) {
      if (!typeIs("ftyp")) break;
      layout.readable = true;
      first = false;
    }
    TopBox box;
    std::memcpy(box.type, header + 4, 4);
    box.offset = offset;
    box.size = size;
    box.headerLength = headerLength;
    box.whole = size <= layout.fileSize - offset;
    boxes.push_back(box);
    if (!box.whole) break;  // cut off
    const int64_t end = offset + size;
    if (typeIs("moof")) {
      layout.fragmented = true;
      openFragment = true;
    } else if (typeIs("mdat")) {
      if (openFragment) ++layout.completeFragments;
      openFragment = false;
      layout.keepLength = end;
    } else {
      if (typeIs("moov")) {
        layout.hasMovieHeader = true;
        moov = box;
      }
      if (!openFragment) layout.keepLength = end;
    }
    offset = end;
  }
  if (layout.readable && layout.fragmented && layout.hasMovieHeader) {
    Layout planned = layout;
    // A last picture given a table of its own needs room the tables dropped; where they dropped
    // too little, the plan is made again without.
    if (planKeptPart(fd, boxes, moov, soundSourceEnded, true, &planned) ||
        (planned = layout, planKeptPart(fd, boxes, moov, soundSourceEnded, false, &planned))) {
      planned.samplesKnown = true;
      return planned;
    }
  }
  return layout;
}

Layout scanFile(const QString& path, double soundSourceEnded) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  const Layout layout = scan(fd, soundSourceEnded);
  ::close(fd);
  return layout;
}

bool trimToKeptPart(int fd, const Layout& layout) {
  if (!layout.readable || layout.keepLength <= 0) return true;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (layout.keepLength >= int64_t(info.st_size) && layout.rewrites.empty()) return true;
  // Cut first: until the tables are rewritten, the old ones still describe every kept sample.
  if (layout.keepLength < int64_t(info.st_size) && ::ftruncate(fd, off_t(layout.keepLength)) != 0) return false;
  for (const Rewrite& rewrite : layout.rewrites) {
    const char* bytes = rewrite.bytes.constData();
    size_t done = 0;
    while (done < size_t(rewrite.bytes.size())) {
      const ssize_t n = ::pwrite(fd, bytes + done, size_t(rewrite.bytes.size()) - done, off_t(rewrite.offset + int64_t(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
  }
  return ::fsync(fd) == 0;
}

}  // namespace FragmentedMovieSalvage
