// The host's concurrency: a fixed pool of worker threads for parallel loops and one
// asynchronous loop at a time, 64 striped locks for data shared by loop items, and one
// low-priority background thread with a lock of its own for loading a Modern pack.
#pragma once
#include <cstdint>

// An item of a loop: called once for every index of the loop, on some pool thread.
using ParallelRoutine = void (*)(void* context, int32_t index);
using LoaderRoutine = void (*)(void* data);
// The speed log's pool accounting: microseconds the caller ran items itself, microseconds of
// the rest of the call, the item count, the places given (0 for a serial run, -1 for a
// wait in parallel_finish) and the processor count seen at the last posted job.
using ParallelSpeedLogRoutine = void (*)(uint64_t take_us, uint64_t wait_us, int32_t items, int32_t places,
                                         int32_t processors);
inline void host_pool_unset_speed_log(uint64_t, uint64_t, int32_t, int32_t, int32_t) {}

// What the pool calls of the speed log above it. While the slot holds its unset body the pool
// does not even read the clock for it. Main thread only, like the loops.
struct HostPoolRoutines {
  ParallelSpeedLogRoutine speed_log = host_pool_unset_speed_log;
};
inline HostPoolRoutines host_pool_routines;  // the table in force

// Pool size counting the calling thread (1 to 32): QOR64_THREADS when set to fewer than 16
// characters, else the processor count minus 1. Computed on the first call, then fixed.
int32_t worker_count();
// Caps the pool at n threads (the calling thread counted): worker_count answers at most n and no
// loop takes more; 0 lifts the cap. For tests and benchmarks; the program never sets it.
void parallel_set_cap(int32_t n);
// Runs routine(context, i) exactly once for every i in 0 .. count - 1 on the pool and the
// calling thread; returns when all are done. Nothing for a count <= 0 or a null routine.
// An item must not start another pool loop. Main thread only, like the rest of the loops.
void parallel_for(int32_t count, ParallelRoutine routine, void* context);
// Starts a loop on the worker threads only and returns at once: 0, or -1 when the count is
// not positive, the routine is null or the pool has one thread (no worker). On a one-processor
// machine one worker takes the loop, sharing the processor with the caller.
int32_t parallel_start(int32_t count, ParallelRoutine routine, void* context);
// 1 while the started loop has items left or a worker in it; 0 otherwise (it is then collected).
int32_t parallel_busy();
// Stops handing out items of the started loop; the number already claimed, or -1 without one.
int32_t parallel_cancel();
// Waits until the started loop's claimed items are done and collects it.
void parallel_finish();

// Exclusive striped lock number key & 63.
void host_stripe_lock(uint32_t key);
void host_stripe_unlock(uint32_t key);
// The Modern pack loader's lock, shared by the loader thread and the main thread.
void host_pack_lock();
void host_pack_unlock();

// Starts the one loader thread, which runs routine(data) at below-normal priority: 0, or -1
// when a loader thread is still held (even one that has ended), the routine is null or the
// thread cannot be created.
int32_t host_start_loader_thread(LoaderRoutine routine, void* data);
// Waits for the loader thread to end and forgets it; nothing when none is held.
void host_loader_join();
// Normal priority when raise is non-zero, below normal otherwise.
void host_loader_priority(int32_t raise);
// A thread of its own running routine(data) at the priority it sets itself: a handle, or 0 when
// the thread cannot be created. The join waits without a time limit and forgets the handle.
uintptr_t host_thread_start(LoaderRoutine routine, void* data);
void host_thread_join(uintptr_t thread);
// One millisecond: the pack loader's polling step.
void host_sleep_short();
