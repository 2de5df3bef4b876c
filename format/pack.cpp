// The packer and the decoder of packed segments (the stream is in pack.h).
//
// The packer parses near-optimally, for a cost of the stream's bits plus
// the loader's time (PackCosts): one pass over the data keeps, for every
// position, the cheapest way found to reach it ending in a literal and the
// cheapest ending in a copy, each with the offset a repeat would take
// there, and relaxes from each position every literal extension, the
// repeat at that offset and the matches a hash chain finds, one per length
// at its closest offset. The cheapest end is then followed back.
#include "pack.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "programs.h"

namespace cartridge {

namespace {

// Bits of the number v in interlaced Elias gamma.
uint32_t numberBits(uint32_t v) {
  uint32_t bits = 1;
  while (v > 1) {
    bits += 2;
    v >>= 1;
  }
  return bits;
}

uint32_t highOf(uint32_t offset) { return (offset - 1) / 256 + 1; }

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kChainDepth = 192;
constexpr uint32_t kNiceLength = 192;   // a match this long ends the search
constexpr uint32_t kEveryLength = 48;   // lengths relaxed one by one up to here, then the longest
constexpr uint32_t kRepeatScan = 1024;  // how far a repeat is compared
constexpr uint32_t kEighths = 8;  // the parse's costs are in eighths of a bit

// The cost of the number v: its bits, and the time of its pairs past the first.
uint32_t numberCost(uint32_t v, const PackCosts &costs) {
  const uint32_t bits = numberBits(v);
  return bits * kEighths + (bits - 1) / 2 * costs.numberPair;
}

// The cheapest way found to a position, ending in a literal or in a copy.
struct Arrival {
  uint32_t cost = kNone;  // eighths of a bit so far, with the loader's time
  uint32_t from = 0;      // where the last token starts
  uint32_t offset = 1;    // the offset a repeat takes after it
  bool repeat = false;    // a copy: was it a repeat?
  bool afterLiteral = false;  // a match: did a literal come before it?
};

struct Token {
  enum Kind { literal, repeat, match } kind;
  uint32_t from, length, offset;
};

// The matches at `i`, one per length that a closer offset does not reach:
// (offset, longest length), offsets increasing.
class MatchFinder {
 public:
  MatchFinder(const uint8_t *data, size_t length)
      : data_(data), length_(length), head_(65536, kNone), prev_(length, kNone) {}

  void find(uint32_t i, std::vector<std::pair<uint32_t, uint32_t>> &found) {
    found.clear();
    const uint32_t most = uint32_t(std::min<size_t>(length_ - i, packMaxNumber));
    // Inside a long match the same offset still matches, one byte shorter.
    if (lastLength_ > kNiceLength && lastOffset_ <= i) {
      --lastLength_;
      found.push_back({lastOffset_, std::min(lastLength_, most)});
      insert(i);
      return;
    }
    lastLength_ = 0;
    if (most >= 2) {
      uint32_t best = 1, depth = 0;
      for (uint32_t p = head_[key(i)]; p != kNone && depth < kChainDepth; p = prev_[p], ++depth) {
        const uint32_t offset = i - p;
        if (offset > packMaxOffset) break;
        if (data_[p + best] != data_[i + best]) continue;
        uint32_t n = 0;
        while (n < most && data_[p + n] == data_[i + n]) ++n;
        if (n > best) {
          best = n;
          found.push_back({offset, n});
          if (n >= kNiceLength || n == most) {
            lastLength_ = n;
            lastOffset_ = offset;
            break;
          }
        }
      }
    }
    insert(i);
  }

 private:
  uint32_t key(uint32_t i) const { return i + 1 < length_ ? data_[i] | data_[i + 1] << 8 : data_[i]; }
  void insert(uint32_t i) {
    if (i + 1 >= length_) return;
    const uint32_t k = key(i);
    prev_[i] = head_[k];
    head_[k] = i;
  }

  const uint8_t *data_;
  size_t length_;
  std::vector<uint32_t> head_, prev_;
  uint32_t lastLength_ = 0, lastOffset_ = 0;
};

std::vector<Token> parse(const uint8_t *data, uint32_t n, const PackCosts &costs) {
  std::vector<Arrival> literal(n + 1), copy(n + 1);
  copy[0].cost = 0;  // the start: a literal follows without a flag bit
  MatchFinder finder(data, n);
  std::vector<std::pair<uint32_t, uint32_t>> found;
  uint32_t repeatOffset = 0, repeatLength = 0, repeatAt = 0;  // the last repeat compared

  auto relaxCopy = [&](uint32_t to, uint32_t cost, const Arrival &a) {
    if (cost < copy[to].cost) {
      copy[to] = a;
      copy[to].cost = cost;
    }
  };

  // Literal runs exactly: the cheapest start j of a run ending at i, over
  // each range of lengths [2^k, 2^(k+1)) whose number costs the same, by a
  // sliding minimum of copy[j] + flag - 8j bits over each range.
  std::vector<std::deque<uint32_t>> windows(16);
  auto startValue = [&](uint32_t j) { return int64_t(copy[j].cost) + (j ? kEighths : 0) - 8 * kEighths * int64_t(j); };
  for (uint32_t i = 0; i <= n; ++i) {
    for (uint32_t k = 0; k < 16 && i >= (1u << k); ++k) {
      std::deque<uint32_t> &w = windows[k];
      const uint32_t j = i - (1u << k);  // enters: a run of 2^k
      if (copy[j].cost != kNone) {
        while (!w.empty() && startValue(w.back()) >= startValue(j)) w.pop_back();
        w.push_back(j);
      }
      const uint32_t longest = (2u << k) - 1;
      while (!w.empty() && i - w.front() > longest) w.pop_front();
      if (w.empty()) continue;
      const int64_t cost =
          startValue(w.front()) + numberCost(1u << k, costs) + costs.literal + 8 * kEighths * int64_t(i);
      if (cost < literal[i].cost) literal[i] = {uint32_t(cost), w.front(), copy[w.front()].offset, false, false};
    }
    if (i == n) break;
    if (i == 0) {
      finder.find(i, found);
      continue;
    }
    // A repeat after the literal ending here.
    if (literal[i].cost != kNone && literal[i].offset <= i) {
      const uint32_t offset = literal[i].offset;
      const uint32_t most = std::min({n - i, packMaxNumber, kRepeatScan});
      // One byte on from a repeat at the same offset, it is one shorter.
      uint32_t length = offset == repeatOffset && repeatAt + 1 == i && repeatLength > 1 ? repeatLength - 1 : 0;
      while (length < most && data[i + length] == data[i + length - offset]) ++length;
      repeatOffset = offset;
      repeatLength = length;
      repeatAt = i;
      for (uint32_t l = 1; l <= length; l = l < kEveryLength || l == length ? l + 1 : length)
        relaxCopy(i + l, literal[i].cost + kEighths + costs.repeat + numberCost(l, costs), {0, i, offset, true, false});
    }
    // Matches at new offsets, after whichever arrival is cheaper.
    finder.find(i, found);
    const bool fromLiteral = literal[i].cost <= copy[i].cost;
    const uint32_t base = std::min(literal[i].cost, copy[i].cost);
    if (base == kNone) continue;
    uint32_t shorter = 1;
    for (const auto &[offset, longest] : found) {
      const uint32_t head = base + kEighths + costs.match + numberCost(highOf(offset), costs) + 8 * kEighths;
      for (uint32_t l = shorter + 1; l <= longest; l = l < kEveryLength || l == longest ? l + 1 : longest)
        relaxCopy(i + l, head + numberCost(l - 1, costs), {0, i, offset, false, fromLiteral});
      shorter = longest;
    }
  }

  // Back from the end: which arrival at each token's start led here.
  std::vector<Token> tokens;
  bool inLiteral = literal[n].cost <= copy[n].cost;
  uint32_t at = n;
  while (at > 0) {
    if (inLiteral) {
      const Arrival &a = literal[at];
      tokens.push_back({Token::literal, a.from, at - a.from, 0});
      at = a.from;
      inLiteral = false;
    } else {
      const Arrival &a = copy[at];
      tokens.push_back({a.repeat ? Token::repeat : Token::match, a.from, at - a.from, a.offset});
      at = a.from;
      inLiteral = a.repeat || a.afterLiteral;
    }
  }
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

class BitReader {
 public:
  BitReader(const uint8_t *stream, size_t available) : stream_(stream), available_(available) {}
  bool bit(bool &b) {
    if (bitsLeft_ == 0) {
      if (at_ == available_) return false;
      bits_ = stream_[at_++];
      bitsLeft_ = 8;
    }
    --bitsLeft_;
    b = (bits_ >> bitsLeft_) & 1;
    return true;
  }
  bool number(uint32_t &v) {
    v = 1;
    for (;;) {
      bool more, b;
      if (!bit(more)) return false;
      if (!more) return true;
      if (!bit(b)) return false;
      v = v << 1 | uint32_t(b);
      if (v > packMaxNumber) return false;
    }
  }
  bool byte(uint8_t &b) {
    if (at_ == available_) return false;
    b = stream_[at_++];
    return true;
  }
  size_t taken() const { return at_; }

 private:
  const uint8_t *stream_;
  size_t available_;
  size_t at_ = 0;
  uint8_t bits_ = 0;
  int bitsLeft_ = 0;
};

}  // namespace

void PackStreamWriter::bit(bool b) {
  if (bitsLeft_ == 0) {
    at_ = out.size();
    out.push_back(0);
    bitsLeft_ = 8;
  }
  --bitsLeft_;
  if (b) out[at_] |= uint8_t(1u << bitsLeft_);
}

void PackStreamWriter::number(uint32_t v) {
  int top = 31;
  while (!(v >> top)) --top;
  for (int i = top - 1; i >= 0; --i) {
    bit(true);
    bit((v >> i) & 1);
  }
  bit(false);
}

void PackStreamWriter::end() {
  bit(true);
  number(packEndNumber);
}

std::vector<uint8_t> packSegment(const uint8_t *data, size_t length, const PackCosts &costs) {
  const uint32_t n = uint32_t(length);
  PackStreamWriter w;
  for (const Token &t : parse(data, n, costs)) {
    switch (t.kind) {
      case Token::literal:
        if (t.from) w.bit(false);
        w.number(t.length);
        for (uint32_t k = 0; k < t.length; ++k) w.byte(data[t.from + k]);
        break;
      case Token::repeat:
        w.bit(false);
        w.number(t.length);
        break;
      case Token::match:
        w.bit(true);
        w.number(highOf(t.offset));
        w.byte(uint8_t((t.offset - 1) & 0xFF));
        w.number(t.length - 1);
        break;
    }
  }
  w.end();
  return w.out;
}

std::optional<size_t> unpackSegment(const uint8_t *stream, size_t available, uint8_t *out, size_t length) {
  BitReader r(stream, available);
  size_t done = 0;
  uint32_t offset = 1;
  bool copyNext = false;  // after a literal a 0 bit means a repeat
  uint32_t n = 0;
  if (!r.number(n)) return std::nullopt;
  for (;;) {
    // A literal of n bytes.
    if (n > length - done) return std::nullopt;
    for (uint32_t k = 0; k < n; ++k)
      if (!r.byte(out[done++])) return std::nullopt;
    copyNext = true;
    for (;;) {
      bool newOffset;
      if (!r.bit(newOffset)) return std::nullopt;
      if (!newOffset && !copyNext) {
        if (!r.number(n)) return std::nullopt;
        break;  // a literal
      }
      if (newOffset) {
        uint32_t high;
        uint8_t low;
        if (!r.number(high)) return std::nullopt;
        if (high == packEndNumber) {
          if (done != length) return std::nullopt;
          return r.taken();
        }
        if (high > packEndNumber || !r.byte(low)) return std::nullopt;
        offset = (high - 1) * 256 + low + 1;
        if (!r.number(n)) return std::nullopt;
        ++n;
      } else if (!r.number(n)) {
        return std::nullopt;
      }
      if (offset > done || n > length - done) return std::nullopt;
      for (uint32_t k = 0; k < n; ++k, ++done) out[done] = out[done - offset];
      copyNext = false;
    }
  }
}

// --- Programs ------------------------------------------------------------------

namespace {

constexpr uint32_t kWorthPacking = 8;  // shorter parts are never smaller packed

void putHeader(std::vector<uint8_t> &out, uint16_t first, uint16_t last) {
  out.insert(out.end(), {uint8_t(first), uint8_t(first >> 8), uint8_t(last), uint8_t(last >> 8)});
}

// The part as stored: packed (its header swapped) when that is shorter.
std::vector<uint8_t> storePart(const uint8_t *data, uint16_t first, uint16_t last, const PackCosts &costs,
                               bool underWindow, bool &packed) {
  std::vector<uint8_t> out;
  const uint32_t n = uint32_t(last - first) + 1;
  packed = false;
  if (n >= kWorthPacking && packableRange(first, last, underWindow)) {
    std::vector<uint8_t> stream = packSegment(data, n, costs);
    if (stream.size() < n) {
      putHeader(out, last, first);
      out.insert(out.end(), stream.begin(), stream.end());
      packed = true;
      return out;
    }
  }
  putHeader(out, first, last);
  out.insert(out.end(), data, data + n);
  return out;
}

}  // namespace

PackedProgram packProgram(const uint8_t *program, size_t length, const PackCosts &costs, bool underWindow) {
  PackedProgram result;
  const StreamReading reading = readStored(program, uint32_t(length));
  if (reading.end == StreamEnd::noHeader) {
    result.bytes.assign(program, program + length);
    return result;
  }
  std::vector<uint8_t> &out = result.bytes;
  out = {binaryLoadMark, binaryLoadMark};
  uint32_t copied = binaryLoadHeaderLength;  // stored bytes handled so far
  for (size_t k = 0; k < reading.segments.size(); ++k) {
    const Segment &s = reading.segments[k];
    // What the loader refuses, and damage, stay as they are, with all after.
    if (s.packed || s.endBelowStart() || s.bytes < s.length() || reading.refused == k) break;
    const uint8_t *data = program + s.data();
    copied = s.data() + s.stored;
    // Parts: split at $A000 and $C000 unless the segment stores into INITAD:
    // its INIT call comes after the whole of it.
    std::vector<std::pair<uint16_t, uint16_t>> parts;
    const bool whole = s.first <= INITAD + 1 && s.last >= INITAD;
    uint32_t from = s.first;
    for (uint32_t cut : {uint32_t(windowStart), uint32_t(windowEnd) + 1}) {
      if (!whole && from < cut && s.last >= cut) {
        parts.push_back({uint16_t(from), uint16_t(cut - 1)});
        from = cut;
      }
    }
    parts.push_back({uint16_t(from), s.last});
    std::vector<uint8_t> stored;
    uint32_t packedParts = 0;
    for (const auto &[first, last] : parts) {
      bool packed;
      const std::vector<uint8_t> part = storePart(data + (first - s.first), first, last, costs, underWindow, packed);
      stored.insert(stored.end(), part.begin(), part.end());
      packedParts += packed;
    }
    if (packedParts && stored.size() < segmentHeaderLength + s.length()) {
      out.insert(out.end(), stored.begin(), stored.end());
      result.packedSegments += packedParts;
    } else {
      out.insert(out.end(), program + s.header, program + copied);
    }
  }
  out.insert(out.end(), program + copied, program + length);
  return result;
}

std::optional<std::vector<uint8_t>> unpackProgram(const uint8_t *program, size_t length) {
  const StreamReading reading = readStored(program, uint32_t(length));
  if (reading.end == StreamEnd::endBelowStart) return std::nullopt;
  std::vector<uint8_t> out;
  if (reading.end == StreamEnd::noHeader) {
    out.assign(program, program + length);
    return out;
  }
  out = {binaryLoadMark, binaryLoadMark};
  uint32_t copied = binaryLoadHeaderLength;
  for (const Segment &s : reading.segments) {
    if (!s.packed) continue;
    out.insert(out.end(), program + copied, program + s.header);
    putHeader(out, s.first, s.last);
    out.insert(out.end(), s.unpacked.begin(), s.unpacked.end());
    copied = s.data() + s.stored;
  }
  out.insert(out.end(), program + copied, program + length);
  return out;
}

}  // namespace cartridge
