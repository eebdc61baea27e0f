// The file names a Modern pack's manifest.json mentions, as the intake needs them to identify and
// copy a pack before the pack reader exists. Complete as it stands: the names are checked here,
// so no caller ever joins a name that leaves the pack's folder.
#pragma once
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "formats/json.h"

// Called once for each distinct relative path, in the order the manifest first names it.
using PackManifestRoutine = void (*)(void* context, const char* path);

namespace modern_walk_detail {

// "\" read as "/"; false for a path that could leave the folder or that no file system would take.
inline bool clean_path(const char* text, int64_t length, std::string* out) {
  out->assign(text, static_cast<size_t>(length));
  if (out->empty()) return false;
  size_t segment_start = 0;
  for (size_t i = 0; i <= out->size(); ++i) {
    if (i < out->size()) {
      char& c = (*out)[i];
      if (c == '\\') c = '/';
      const auto byte = static_cast<uint8_t>(c);
      if (byte < 0x20 || byte == 0x7f || c == ':') return false;
      if (c != '/') continue;
    }
    const std::string_view segment(out->data() + segment_start, i - segment_start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    segment_start = i + 1;
  }
  return true;
}

inline bool names_a_file(const char* member) {
  static constexpr const char* kMembers[] = {"file", "tint", "atlas", "cells", "font_file", "sheet"};
  for (const char* name : kMembers)
    if (std::strcmp(member, name) == 0) return true;
  return false;
}

struct Walk {
  const JsonDocument* doc;
  PackManifestRoutine routine;
  void* context;
  std::set<std::string> seen;
  std::string path;

  void take(const JsonNode* node) {
    if (!clean_path(node->text, node->text_length, &path)) return;
    if (seen.insert(path).second && routine != nullptr) routine(context, path.c_str());
  }
  // The tree is at most kJsonMaxDepth deep, so plain recursion stays shallow enough.
  void visit(const JsonNode* node) {
    for (const JsonNode* child = json_first_child(doc, node); child != nullptr; child = json_next(doc, child)) {
      if (child->kind == kJsonString && child->name != nullptr && names_a_file(child->name)) take(child);
      if (child->kind == kJsonArray && child->name != nullptr && std::strcmp(child->name, "files") == 0) {
        for (const JsonNode* item = json_first_child(doc, child); item != nullptr; item = json_next(doc, item)) {
          if (item->kind == kJsonString) take(item);
          else visit(item);
        }
        continue;
      }
      if (child->kind == kJsonArray || child->kind == kJsonObject) visit(child);
    }
  }
};

}  // namespace modern_walk_detail

// Every distinct relative file path the manifest names (members "file", "tint", "atlas", "cells",
// "font_file" and "sheet", and the strings of arrays named "files"); paths that are absolute or
// hold an empty, "." or ".." segment, a control character or ":" are passed over. The number of
// paths, or -1 when the bytes are not JSON.
inline int32_t pack_manifest_walk_paths(const uint8_t* bytes, uint64_t length, PackManifestRoutine routine,
                                        void* context) {
  JsonDocument doc{};
  if (json_parse(&doc, reinterpret_cast<const char*>(bytes), length, nullptr, 0) != 0) return -1;
  modern_walk_detail::Walk walk{&doc, routine, context, {}, {}};
  walk.visit(json_root(&doc));
  json_free(&doc);
  return static_cast<int32_t>(walk.seen.size());
}
