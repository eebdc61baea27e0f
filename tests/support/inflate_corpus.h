// The inflate benchmark's corpora, made in memory from a fixed seed so that runs are comparable: text of the
// game's words, picture-like rows (runs and repeats of earlier rows) and barely compressible bytes. Made here, at
// the library's level, not in the benchmark's own file at the test files' level, where making 96 MiB byte by byte
// took most of that benchmark's run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// kind 0: text, 1: picture-like rows, 2: barely compressible; n bytes.
std::vector<uint8_t> inflate_corpus(int kind, size_t n);
