// Fuzzes the JSON reader: any bytes either parse into a tree whose links stay inside the node
// array and whose strings stay inside the pool, or are refused with a sentence and a byte offset.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/json.h"

namespace {

void json_check(bool ok) {
  if (!ok) std::abort();
}

// Lookups by name or position scan their container, so only this many of each container's
// children are looked up again: the walk stays linear in the document.
constexpr int32_t kLookups = 8;

// What the value accessors answer for a node of each kind, against the node itself.
void check_values(const JsonNode& n) {
  json_check(json_bool(&n, 7) == (n.kind == kJsonTrue ? 1 : n.kind == kJsonFalse ? 0 : 7));
  const double number = json_number(&n, -0.5);
  json_check(n.kind == kJsonNumber ? std::memcmp(&number, &n.number, sizeof number) == 0 : number == -0.5);
  const char* fallback = "fallback";
  json_check(json_string(&n, fallback) == (n.kind == kJsonString ? n.text : fallback));
}

// Walks every container and checks what the accessors and the counts say about it.
void walk(const JsonDocument& doc) {
  json_check(doc.count > 0 && json_root(&doc) == &doc.nodes[0]);
  for (uint32_t i = 0; i < doc.count; ++i) {
    const JsonNode& n = doc.nodes[i];
    json_check(n.kind <= kJsonObject);
    check_values(n);
    if (n.text != nullptr) {
      json_check(n.text >= doc.pool && n.text + n.text_length < doc.pool + doc.pool_used);
      json_check(n.text[n.text_length] == '\0');
    }
    if (n.name != nullptr) json_check(n.name >= doc.pool && n.name < doc.pool + doc.pool_used);
    if (n.kind != kJsonArray && n.kind != kJsonObject) {
      json_check(json_first_child(&doc, &n) == nullptr && json_array_item(&doc, &n, 0) == nullptr);
      continue;
    }
    int32_t children = 0;
    for (const JsonNode* c = json_first_child(&doc, &n); c != nullptr; c = json_next(&doc, c)) {
      json_check(c > &n);  // a container comes before its contents
      json_check((n.kind == kJsonObject) == (c->name != nullptr));
      if (children < kLookups) {
        if (n.kind == kJsonObject) {
          // The first member of that name, which is this one or an earlier one.
          const JsonNode* found = json_member(&doc, &n, c->name);
          json_check(found != nullptr && found <= c && std::strcmp(found->name, c->name) == 0);
        } else {
          json_check(json_array_item(&doc, &n, children) == c);
        }
      }
      ++children;
    }
    json_check(children == n.child_count);
    json_check(json_array_item(&doc, &n, children) == nullptr && json_array_item(&doc, &n, -1) == nullptr);
    if (n.kind == kJsonObject) json_check(json_array_item(&doc, &n, 0) == nullptr);
  }
  json_check(doc.pool_used <= doc.pool_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JsonDocument doc;
  char msg[128];
  if (json_parse(&doc, reinterpret_cast<const char*>(data), size, msg, sizeof msg) == 0) {
    walk(doc);
    json_free(&doc);
  } else {
    json_check(std::strstr(msg, " (byte ") != nullptr);
    json_check(doc.nodes == nullptr && doc.pool == nullptr);
  }
  return 0;
}
