// A file of size bytes of a xorshift pattern from seed: incompressible, and the same bytes on every run. Made here,
// at the library's level, not in a benchmark's own file at the test files' level, where writing a pack's 200 MB
// of it byte by byte took most of that benchmark's run.
#pragma once
#include <cstdint>
#include <filesystem>

void write_pattern_file(const std::filesystem::path& path, uint64_t size, uint32_t seed);
