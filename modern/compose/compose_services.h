// The frame services the facade, the setting and the pack loader call: invalidate (the Modern
// setting changed: off, everything a frame holds is given back), reset (the pack changed: every
// cache keyed by the pack is emptied), the collection of a pending asynchronous compose, and the
// close that ends a compositor record.
#pragma once
#include <cstdint>

void compose_invalidate();
void compose_reset();
void compose_finish_pending();
// Ends the record in force: waits for a compose still on the pool, then gives back everything the
// record holds. Its other values stay as they were; the record is destroyed or renewed after.
void compose_close();
