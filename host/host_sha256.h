// SHA-256 (FIPS 180-4) as an incremental context and as a one-call hexadecimal digest.
// Editions, mods and sound images are recognised by their digests, so whole files are
// hashed at start-up: whole blocks go straight to the compression, using the processor's
// SHA instructions when it has them.
#pragma once
#include <cstdint>

struct Sha256Context {
  uint32_t state[8];   // hash words a..h
  uint8_t block[64];   // bytes not yet compressed
  uint32_t fill;       // bytes held in block (0-63)
  uint32_t count_low;  // message length in bytes, low word
  uint32_t count_high; // high word, carried into when the low word wraps
};

void sha256_init(Sha256Context* ctx);
// Feeds length bytes (0 allowed); any split of a message gives the same digest.
void sha256_update(Sha256Context* ctx, const void* bytes, uint64_t length);
// Pads, compresses and writes the 32-byte digest. The context is not reset.
void sha256_final(Sha256Context* ctx, uint8_t out[32]);
// The digest of the bytes as 64 lower-case hexadecimal digits and a terminating zero.
void sha256_hex(const void* bytes, uint64_t length, char out[65]);
// One compression step over a 64-byte block.
void sha256_transform(Sha256Context* ctx, const uint8_t block[64]);

// Chooses the processor's SHA instructions (when present) or the portable compression;
// returns whether the instructions are now in use. Both give identical digests; tests and
// benchmarks switch to compare them.
bool sha256_select_accelerated(bool wanted);
