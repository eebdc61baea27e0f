// The RNC packer of the tests: greedy matching over a hash of the last position of each 3-byte
// (and, to break long literal runs, 2-byte) sequence, Huffman code lengths per chunk.
#include "rnc_packer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/host_bytes.h"

namespace {

constexpr uint32_t kMaxValue = 32767;     // symbol 15 with 14 extra bits
constexpr uint32_t kWindow = 32768;       // distance value 32767 is D + 1 = 32768 back

// A value's symbol is its bit count: 0 and 1 stand for themselves, 2 and 3 give 2, 4 to 7 give 3,
// and 32767 gives 15.
uint32_t symbol_of(uint32_t v) { return v < 2 ? v : static_cast<uint32_t>(std::bit_width(v)); }

// Code lengths for at most 16 symbols: plain Huffman never goes past 15 bits.
std::vector<uint8_t> code_lengths(const uint32_t freq[16]) {
  struct Node {
    uint64_t weight;
    int32_t left, right;
  };
  std::vector<Node> nodes;
  std::vector<int32_t> live;
  for (int32_t s = 0; s < 16; ++s) {
    if (freq[s] != 0) {
      // A leaf keeps its symbol as -1 - s in left, so it is negative even for symbol 0 and cannot
      // be taken for a child index.
      nodes.push_back({freq[s], -1 - s, 0});
      live.push_back(static_cast<int32_t>(nodes.size()) - 1);
    }
  }
  std::vector<uint8_t> lengths(16, 0);
  if (live.empty()) {
    // Happens for distances and counts in a chunk without matches. One made-up code keeps the
    // table from being empty, since an empty table means "keep the last one".
    lengths[0] = 1;
  } else if (live.size() == 1) {
    // A lone symbol would sit at depth 0, which reads as "no code", so it gets one bit.
    lengths[static_cast<size_t>(-1 - nodes[live[0]].left)] = 1;
  } else {
    while (live.size() > 1) {
      // Heaviest first, so the two lightest nodes are at the back, ready to be popped and joined.
      std::sort(live.begin(), live.end(), [&](int32_t a, int32_t b) { return nodes[a].weight > nodes[b].weight; });
      const int32_t a = live.back();
      live.pop_back();
      const int32_t b = live.back();
      live.pop_back();
      nodes.push_back({nodes[a].weight + nodes[b].weight, a, b});
      live.push_back(static_cast<int32_t>(nodes.size()) - 1);
    }
    struct Item {
      int32_t node;
      uint8_t depth;
    };
    std::vector<Item> todo = {{live[0], 0}};
    while (!todo.empty()) {
      const Item it = todo.back();
      todo.pop_back();
      const Node& n = nodes[it.node];
      if (n.left < 0) {
        lengths[static_cast<size_t>(-1 - n.left)] = it.depth;
      } else {
        todo.push_back({n.left, static_cast<uint8_t>(it.depth + 1)});
        todo.push_back({n.right, static_cast<uint8_t>(it.depth + 1)});
      }
    }
  }
  size_t used = 16;
  while (used > 1 && lengths[used - 1] == 0) --used;
  lengths.resize(used);
  return lengths;
}

// A run of literals followed by one match, which is the unit the stream repeats.
struct Piece {
  uint32_t literal_start, literal_length;
  uint32_t distance, count;  // the values: D + 1 back, N + 2 bytes; unused in a chunk's last piece
};

}  // namespace

uint16_t rnc_crc16(const uint8_t* data, uint64_t length) {
  uint16_t crc = 0;
  for (uint64_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

std::vector<uint8_t> rnc_file(const std::vector<uint8_t>& stream, uint32_t unpacked_size, uint16_t unpacked_crc,
                              uint8_t chunks, uint8_t method) {
  // The header takes 18 bytes; the one at offset 16 is not set and stays 0. Both checksums and
  // both sizes are stored high byte first.
  std::vector<uint8_t> f(18 + stream.size());
  std::copy(stream.begin(), stream.end(), f.begin() + 18);
  std::memcpy(f.data(), "RNC", 3);
  f[3] = method;
  store_be32(f.data() + 4, unpacked_size);
  store_be32(f.data() + 8, static_cast<uint32_t>(stream.size()));
  store_be16(f.data() + 12, unpacked_crc);
  store_be16(f.data() + 14, rnc_crc16(stream.data(), stream.size()));
  f[17] = chunks;
  return f;
}

// The file must hold at least the 18 header bytes, or the length subtraction wraps around.
void rnc_fix_packed_crc(std::vector<uint8_t>& file) { store_be16(file.data() + 14, rnc_crc16(file.data() + 18, file.size() - 18)); }

void RncStream::bit_out(uint32_t bit) {
  // Bits go into the two-byte slot reserved earlier, lowest bit first, even if literals were
  // appended after it. With fill_ at 9, the bit lands in the slot's second byte at bit 1.
  const size_t at = slots_[slot_] + fill_ / 8;
  bytes[at] = static_cast<uint8_t>(bytes[at] | (bit & 1) << (fill_ % 8));
  if (++fill_ == 16) {
    ++slot_;
    fill_ = 0;
  }
}

void RncStream::group(uint32_t value, uint32_t count) {
  // A slot is reserved as soon as a group does not fit, not when the old one is full, because its
  // place among the literals must match the reader's fetch. With 3 bits left and a group of 5, the
  // first 3 bits finish the old word, 2 open the new one, and 14 remain. A group may be at most 16
  // bits, as only one slot is added.
  if (avail_ < count) {  // the reader fetches its next word here
    slots_.push_back(bytes.size());
    bytes.push_back(0);
    bytes.push_back(0);
    avail_ += 16;
  }
  for (uint32_t i = 0; i < count; ++i) bit_out(value >> i);
  avail_ -= count;
}

void RncStream::table(const std::vector<uint8_t>& lengths) {
  group(static_cast<uint32_t>(lengths.size()), 5);
  for (uint8_t l : lengths) group(l, 4);
  // An empty table writes just a zero count, and later values of this kind go on using the lengths
  // kept here.
  if (!lengths.empty()) lengths_[kind_] = lengths;
}

void RncStream::value(uint32_t kind, uint32_t v) {
  const std::vector<uint8_t>& lengths = lengths_[kind];
  const uint32_t s = symbol_of(v);
  uint32_t running = 0, code = 0, length = 0;
  for (uint32_t l = 1; l <= 15; ++l) {
    for (uint32_t k = 0; k < lengths.size(); ++k) {
      if (lengths[k] != l) continue;
      // Codes are handed out by length, then by symbol, with running aligned to the top of 16
      // bits. Lengths {1, 2, 2} give 0, 10 and 11: running goes from 0 to 0x8000 to 0xC000, and
      // the shift keeps the top bits.
      if (k == s) code = running >> (16 - l), length = l;
      running += 1u << (16 - l);
    }
  }
  // The code goes out highest bit first in groups of one, so it can straddle two words without
  // reserving the next one early.
  for (uint32_t i = length; i-- > 0;) group(code >> i, 1);
  // The rest of the value below its top bit: 5 has symbol 3 and sends 5 - 4 = 1 in 2 bits.
  if (s >= 2) group(v - (1u << (s - 1)), s - 1);
}

void RncStream::literal(const uint8_t* p, uint32_t n) { bytes.insert(bytes.end(), p, p + n); }

std::vector<uint8_t> rnc_pack(const std::vector<uint8_t>& data, const RncPackOptions& options) {
  const uint32_t size = static_cast<uint32_t>(data.size());
  // Raises the chunk size so that full chunks number at most 255, because the header has one byte
  // for the count: 1000 bytes need chunks of at least 4.
  const uint32_t chunk_bytes = std::max(options.chunk_bytes, (size + 254) / 255);
  // Kept across chunks, so a match may copy from data of an earlier chunk.
  std::vector<int64_t> head3(1 << 16, -1), head2(1 << 16, -1);
  auto hash3 = [&](uint32_t i) { return ((data[i] << 8 | data[i + 1]) * 31u + data[i + 2] * 2654435761u) >> 16 & 0xFFFF; };
  RncStream s;
  s.group(0, 2);
  std::vector<uint8_t> previous[3];
  uint32_t chunks = 0;
  for (uint32_t start = 0; start < size || chunks == 0; start += chunk_bytes) {
    const uint32_t end = std::min(size, start + chunk_bytes);
    std::vector<Piece> pieces;
    uint32_t run_start = start, i = start;
    auto note = [&](uint32_t at) {
      if (at + 1 < size) head2[data[at] << 8 | data[at + 1]] = at;
      if (at + 2 < size) head3[hash3(at)] = at;
    };
    while (i < end) {
      uint32_t best = 0, best_at = 0;
      const uint32_t run = i - run_start;
      if (options.matches && i + 2 < end) {
        const int64_t c = head3[hash3(i)];
        if (c >= 0 && i - c <= kWindow) {
          uint32_t n = 0;
          // Stops at the chunk's end, so no match crosses into the next chunk. The hash can
          // collide, which is why the bytes are compared below and anything under 3 is discarded.
          const uint32_t limit = std::min(end - i, kMaxValue + 2);
          while (n < limit && data[c + n] == data[i + n]) ++n;
          if (n >= 3) best = n, best_at = static_cast<uint32_t>(c);
        }
      }
      // Two-byte matches are tried only once a run reaches 32703 literals, to end it before the
      // cap of 32767. head2 is indexed by the two bytes themselves, so no comparison is needed.
      if (options.matches && best == 0 && run >= kMaxValue - 64 && i + 1 < end) {
        const int64_t c = head2[data[i] << 8 | data[i + 1]];
        if (c >= 0 && i - c <= kWindow) best = 2, best_at = static_cast<uint32_t>(c);
      }
      if (best == 0 && run == kMaxValue) break;  // the run cannot grow: end the chunk here
      // At 65534 pieces no more matches are taken: the closing piece makes 65535, the most that
      // the 16-bit count can hold.
      if (best == 0 || pieces.size() == 65534) {
        note(i);
        ++i;
        continue;
      }
      // Stored as the stream wants them: a 5-byte match from 6 bytes back becomes distance 5 and
      // count 3.
      pieces.push_back({run_start, run, i - best_at - 1, best - 2});
      for (uint32_t k = 0; k < best; ++k) note(i + k);
      i += best;
      run_start = i;
    }
    // Each chunk ends with a piece of literals only, which may be empty when a match reached the
    // end.
    pieces.push_back({run_start, i - run_start, 0, 0});
    // The loop adds chunk_bytes again, which gives exactly i. If i is the smaller, the unsigned
    // subtraction wraps and the addition undoes it.
    if (i < end) start = i - chunk_bytes;  // resume the next chunk where this one stopped
    uint32_t freq[3][16] = {};
    for (size_t p = 0; p < pieces.size(); ++p) {
      ++freq[0][symbol_of(pieces[p].literal_length)];
      // Must skip the same values as the writing loop below; a symbol written but not counted here
      // could have no code.
      if (p + 1 < pieces.size()) {
        ++freq[1][symbol_of(pieces[p].distance)];
        ++freq[2][symbol_of(pieces[p].count)];
      }
    }
    for (uint32_t k = 0; k < 3; ++k) {
      const std::vector<uint8_t> lengths = code_lengths(freq[k]);
      s.set_kind(k);
      if (options.reuse_tables && lengths == previous[k]) {
        s.table({});
      } else {
        s.table(lengths);
        previous[k] = lengths;
      }
    }
    s.group(static_cast<uint32_t>(pieces.size()), 16);
    for (size_t p = 0; p < pieces.size(); ++p) {
      s.value(0, pieces[p].literal_length);
      s.literal(data.data() + pieces[p].literal_start, pieces[p].literal_length);
      if (p + 1 < pieces.size()) {
        s.value(1, pieces[p].distance);
        s.value(2, pieces[p].count);
      }
    }
    ++chunks;
    if (size == 0) break;
  }
  return rnc_file(s.bytes, size, rnc_crc16(data.data(), size), static_cast<uint8_t>(chunks));
}
