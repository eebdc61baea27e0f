// The ZIP archive builder of zip_writer.h: local headers and data in order, then the central
// directory, optional ZIP64 end record and locator, and the end record with its comment.
#include "support/zip_writer.h"

#include <algorithm>

#include "host/host_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, uint64_t value, int bytes) {
  uint8_t le[8];
  store_le32(le, static_cast<uint32_t>(value));
  store_le32(le + 4, static_cast<uint32_t>(value >> 32));
  b.insert(b.end(), le, le + bytes);
}

uint32_t all_ones_or(bool zip64, uint64_t value) { return zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

// The run of fields a local header and a central record share, from the version needed to the
// extra field's length.
void put_shared_fields(Bytes& b, const ZipWriterEntry& e, uint16_t method, size_t name_size, size_t extra_size) {
  put(b, e.zip64 ? 45 : 20, 2);
  put(b, e.flags, 2);
  put(b, method, 2);
  put(b, e.dos_time, 2);
  put(b, e.dos_date, 2);
  put(b, e.crc32, 4);
  put(b, all_ones_or(e.zip64, e.compressed_size), 4);
  put(b, all_ones_or(e.zip64, e.uncompressed_size), 4);
  put(b, name_size, 2);
  put(b, extra_size, 2);
}

}  // namespace

uint32_t zip_writer_crc32(const Bytes& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t byte : data) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

Bytes zip_writer_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

ZipWriterEntry zip_writer_stored(const std::string& name, const Bytes& data) {
  ZipWriterEntry e;
  e.name = name;
  e.payload = data;
  e.crc32 = zip_writer_crc32(data);
  e.compressed_size = e.uncompressed_size = data.size();
  return e;
}

ZipWriterEntry zip_writer_deflated(const std::string& name, const Bytes& data, const Bytes& deflated) {
  ZipWriterEntry e;
  e.name = name;
  e.method = 8;
  e.crc32 = zip_writer_crc32(data);
  e.uncompressed_size = data.size();
  if (!deflated.empty()) {
    e.payload = deflated;
  } else {
    size_t at = 0;
    do {
      const size_t n = std::min<size_t>(65535, data.size() - at);
      e.payload.push_back(at + n == data.size() ? 1 : 0);  // last-block bit, type 0
      put(e.payload, n, 2);
      put(e.payload, ~n & 0xFFFF, 2);
      e.payload.insert(e.payload.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
      at += n;
    } while (at < data.size());
  }
  e.compressed_size = e.payload.size();
  return e;
}

void zip_writer_put16(Bytes& bytes, uint64_t at, uint16_t value) {
  store_le16(bytes.data() + at, value);
}

void zip_writer_put32(Bytes& bytes, uint64_t at, uint32_t value) {
  store_le32(bytes.data() + at, value);
}

ZipWriterImage zip_writer_build(const std::vector<ZipWriterEntry>& entries, const ZipWriterOptions& options) {
  ZipWriterImage image;
  Bytes& b = image.bytes;
  for (const ZipWriterEntry& e : entries) {
    image.local_offsets.push_back(b.size());
    const std::string& lname = e.local_name_differs ? e.local_name : e.name;
    Bytes lextra = e.local_extra;
    if (e.zip64) {
      put(lextra, 1, 2);
      put(lextra, 16, 2);
      put(lextra, e.uncompressed_size, 8);
      put(lextra, e.compressed_size, 8);
    }
    put(b, 0x04034B50, 4);
    put_shared_fields(b, e, e.local_method >= 0 ? static_cast<uint16_t>(e.local_method) : e.method, lname.size(),
                      lextra.size());
    b.insert(b.end(), lname.begin(), lname.end());
    b.insert(b.end(), lextra.begin(), lextra.end());
    b.insert(b.end(), e.payload.begin(), e.payload.end());
  }
  const uint64_t cd_offset = b.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipWriterEntry& e = entries[i];
    const uint64_t local = e.local_offset >= 0 ? static_cast<uint64_t>(e.local_offset) : image.local_offsets[i];
    Bytes extra = e.central_extra;
    if (e.zip64) {
      put(extra, 1, 2);
      put(extra, 24, 2);
      put(extra, e.uncompressed_size, 8);
      put(extra, e.compressed_size, 8);
      put(extra, local, 8);
    }
    image.central_offsets.push_back(b.size());
    put(b, 0x02014B50, 4);
    put(b, e.made_by, 2);
    put_shared_fields(b, e, e.method, e.name.size(), extra.size());
    put(b, 0, 2);  // comment
    put(b, e.disk_start, 2);
    put(b, 0, 2);  // internal attributes
    put(b, e.external_attributes, 4);
    put(b, all_ones_or(e.zip64, local), 4);
    b.insert(b.end(), e.name.begin(), e.name.end());
    b.insert(b.end(), extra.begin(), extra.end());
  }
  const uint64_t cd_size = b.size() - cd_offset;
  const bool ones = options.zip64_end && options.end_all_ones;
  if (options.zip64_end) {
    const uint64_t record = b.size();
    put(b, 0x06064B50, 4);
    put(b, 44, 8);  // size of the rest of the record
    put(b, 45, 2);
    put(b, 45, 2);
    put(b, 0, 4);
    put(b, 0, 4);
    put(b, entries.size(), 8);
    put(b, entries.size(), 8);
    put(b, cd_size, 8);
    put(b, cd_offset, 8);
    put(b, 0x07064B50, 4);
    put(b, 0, 4);
    put(b, record, 8);
    put(b, 1, 4);
  }
  image.end_offset = b.size();
  put(b, 0x06054B50, 4);
  put(b, ones ? 0xFFFF : 0, 2);
  put(b, ones ? 0xFFFF : 0, 2);
  put(b, ones ? 0xFFFF : entries.size(), 2);
  put(b, ones ? 0xFFFF : entries.size(), 2);
  put(b, ones ? 0xFFFFFFFF : cd_size, 4);
  put(b, ones ? 0xFFFFFFFF : cd_offset, 4);
  put(b, options.comment.size(), 2);
  b.insert(b.end(), options.comment.begin(), options.comment.end());
  return image;
}
