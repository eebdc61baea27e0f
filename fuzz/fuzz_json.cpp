// Fuzzes the JSON reader: any bytes either parse into a tree whose links stay inside the node
// array and whose strings stay inside the pool, or are refused with a sentence and a byte offset.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/json.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Walks every container and checks what the accessors and the counts say about it.
void walk(const JsonDocument& doc) {
  for (uint32_t i = 0; i < doc.count; ++i) {
    const JsonNode& n = doc.nodes[i];
    check(n.kind <= kJsonObject);
    if (n.text != nullptr) {
      check(n.text >= doc.pool && n.text + n.text_length < doc.pool + doc.pool_used);
      check(n.text[n.text_length] == '\0');
    }
    if (n.name != nullptr) check(n.name >= doc.pool && n.name < doc.pool + doc.pool_used);
    if (n.kind != kJsonArray && n.kind != kJsonObject) continue;
    int32_t children = 0;
    for (const JsonNode* c = json_first_child(&doc, &n); c != nullptr; c = json_next(&doc, c)) {
      check(c > &n);  // a container comes before its contents
      check((n.kind == kJsonObject) == (c->name != nullptr));
      if (n.kind == kJsonObject) check(json_member(&doc, &n, c->name) != nullptr);
      ++children;
    }
    check(children == n.child_count);
  }
  check(doc.pool_used <= doc.pool_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JsonDocument doc;
  char msg[128];
  if (json_parse(&doc, reinterpret_cast<const char*>(data), size, msg, sizeof msg) == 0) {
    walk(doc);
    json_free(&doc);
  } else {
    check(std::strstr(msg, " (byte ") != nullptr);
    check(doc.nodes == nullptr && doc.pool == nullptr);
  }
  return 0;
}
