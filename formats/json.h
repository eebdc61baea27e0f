// A small reader of JSON documents held in memory: manifests and the other JSON texts the
// system reads. A document parses into one flat node array linked by indices and one string
// pool; the accessors never fail. Reentrant: all state lives in the caller's JsonDocument.
#pragma once
#include <cstdint>

enum JsonKind : uint8_t {
  kJsonNull = 0,
  kJsonFalse = 1,
  kJsonTrue = 2,
  kJsonNumber = 3,
  kJsonString = 4,
  kJsonArray = 5,
  kJsonObject = 6,
};

struct JsonNode {
  uint8_t kind;          // JsonKind
  int32_t child_count;   // direct children of an array or object
  uint32_t first_child;  // index of the first element or member; 0 = none (the root is never a child)
  uint32_t next_sibling; // index of the next element or member of the same container; 0 = none
  const char* name;      // member name in the pool when the parent is an object, else null
  const char* text;      // decoded string of a string node (zero-terminated in the pool), else null
  int64_t text_length;   // bytes of text without the terminating zero (an escaped \u0000 counts)
  double number;         // value of a number node
};

struct JsonDocument {
  JsonNode* nodes;     // document order, a container before its contents; index 0 is the root
  uint32_t count;      // nodes used
  uint32_t capacity;   // nodes allocated
  char* pool;          // every decoded string and member name, each followed by a zero byte
  uint64_t pool_used;  // bytes of the pool used
  uint64_t pool_size;  // bytes allocated: the input length + 1
};

// Containers nest at most this deep (the root container is at depth 0).
inline constexpr int32_t kJsonMaxDepth = 512;

// Parses text (may be null, then taken as empty). Returns 0, or -1 with the document freed and
// zeroed and msg = "<sentence> (byte <offset>)", cut to msg_size - 1 bytes (nothing written
// when msg is null or msg_size is 0). Offsets count from the first byte, a byte-order mark included.
int32_t json_parse(JsonDocument* doc, const char* text, uint64_t length, char* msg, uint64_t msg_size);
void json_free(JsonDocument* doc);

const JsonNode* json_root(const JsonDocument* doc);
const JsonNode* json_first_child(const JsonDocument* doc, const JsonNode* node);
const JsonNode* json_next(const JsonDocument* doc, const JsonNode* node);
const JsonNode* json_array_item(const JsonDocument* doc, const JsonNode* node, int64_t n);
const JsonNode* json_member(const JsonDocument* doc, const JsonNode* node, const char* name);

int32_t json_bool(const JsonNode* node, int32_t default_value);
double json_number(const JsonNode* node, double default_value);
const char* json_string(const JsonNode* node, const char* default_value);
