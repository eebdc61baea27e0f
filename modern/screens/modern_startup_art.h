// The Modern startup's art: the pictures, atlases and tables the startup screens draw from, prepared
// from the pack's "startup" section a step at a time while the game runs. Each step runs one phase
// routine or one batch of jobs on the thread pool, so the game never waits on it for long; the
// startup screens read the results in startup_art once the readiness is 1.
#pragma once
#include <cstdint>

#include "host/host_pool.h"
#include "modern/screens/modern_startup_kit.h"

inline constexpr int32_t kArtCanvasWidth = 1280;
inline constexpr int32_t kArtCanvasHeight = 800;
inline constexpr int32_t kArtStripWidth = 2560;
inline constexpr int32_t kArtTintWidth = 256;
inline constexpr int32_t kArtTintHeight = 128;
inline constexpr int32_t kArtDissolveCount = 64000;
inline constexpr int32_t kArtImageCount = 17;
inline constexpr int32_t kArtFontCount = 4;
inline constexpr int32_t kArtSourceCount = kArtFontCount + kArtImageCount;  // fonts first, then images
inline constexpr int32_t kArtMotionCount = 9;   // the eight Birth pictures, then the panorama view
inline constexpr int32_t kArtCreditCount = 20;
inline constexpr int32_t kArtPromptCount = 5;
inline constexpr uint32_t kArtLetterbox = 0x131517;

// Image numbers (source row = number + kArtFontCount).
enum ArtImage : int32_t {
  kArtBirthFirst = 0,  // 0..7: "birth-01".."birth-08"
  kArtMenuBackground = 8,
  kArtTitle = 9,
  kArtBriefingFrame = 10,
  kArtDifficulty = 11,
  kArtPortraits = 12,
  kArtPanorama = 13,
  kArtSlotsArt = 14,
  kArtCustomArt = 15,
  kArtFame = 16,
};

enum ArtDecodeMode : int32_t { kArtAsStored = -1, kArtOpaque = 0, kArtPremultiplied = 1 };
enum ArtSourceState : int32_t {
  kArtNotOpened = 0, kArtBytesRead = 1, kArtReadFailed = -1, kArtDecoded = 2, kArtDecodeFailed = -2,
};
enum ArtJobKind : int32_t {
  kArtJobDecode = 0, kArtJobFit = 1, kArtJobPanorama = 2, kArtJobMotion = 3, kArtJobTint = 4, kArtJobDim = 5,
  kArtJobDissolve = 6,
};
enum ArtReadiness : int32_t { kArtPreparing = 0, kArtReady = 1, kArtFailed = -1 };

// One source row: a font picture (rows 0..3) or a startup image (rows 4..20).
struct ArtSource {
  int32_t file;        // pack file index, -1 none
  uint8_t* bytes;      // the file's bytes until decoded
  uint64_t length;
  StartupPicture picture;  // decoded
  int32_t mode;        // ArtDecodeMode
  int32_t state;       // ArtSourceState
  char message[200];   // why reading or decoding failed
};

// A font's cells file beside its picture row.
struct ArtCells {
  int32_t file;
  uint8_t* bytes;
  uint64_t length;
  int32_t state;       // 1 read, -1 failed
  char message[200];
};

struct ArtJob {
  int32_t kind, index, from, to, weight, done;
};
static_assert(sizeof(ArtJob) == 24);

// Where a source picture lands on its canvas.
struct ArtFit {
  double scale, width, height, x, y;
  int32_t keep_alpha;
};

// What the preparation works on; freed when the art is ready.
struct ArtPrep {
  ArtSource sources[kArtSourceCount];
  ArtCells cells[kArtFontCount];
  ArtFit fits[kArtImageCount];  // the panorama's is the strip's geometry
  ArtJob* jobs;
  int32_t job_count, job_capacity;
  int32_t cursor;   // first job not handed out
  int32_t batch;    // jobs of the asynchronous batch in flight, 0 none
  uint64_t pixel_bound;  // the largest picture a decode accepts, the pack's, read when the section opens
};

// The prepared results the startup screens read. Pictures own their pixels (host_calloc).
struct StartupArt {
  StartupPicture pictures[kArtImageCount];  // by image number; empty where not prepared
  uint32_t* strip;       // kArtStripWidth x 800
  uint32_t* view;        // 1280 x 800, the strip's right half
  uint32_t* tint;        // kArtTintWidth x kArtTintHeight
  int32_t tint_width, tint_height;
  uint32_t* dimmed;      // the menu background dimmed, 1280 x 800
  uint32_t* backdrop;    // the title backdrop, 1280 x 800
  int32_t* dissolve;     // kArtDissolveCount ranks
  MotionMaterial motion[kArtMotionCount];
  int32_t motion_result[kArtMotionCount];
  int32_t credit_flags[kArtCreditCount];  // 1: the line needs the smaller caption atlas
  int32_t prompt_state;  // 1 measured, 2 a setup prompt does not fit the heading atlas
  int32_t phase;         // 0..3 while preparing
  int32_t readiness;     // ArtReadiness
  char message[160];
};
// The four startup atlases are mtext_startup_atlas(0..3): px 58, 38, 32 and 24.

extern StartupArt startup_art;
extern ArtPrep art_prep;

// The pool the art's batches run on; tests point it at a pool of their own.
struct ArtPoolRoutines {
  int32_t (*worker_count)() = ::worker_count;
  void (*parallel_for)(int32_t count, ParallelRoutine routine, void* context) = ::parallel_for;
  int32_t (*parallel_start)(int32_t count, ParallelRoutine routine, void* context) = ::parallel_start;
  int32_t (*parallel_busy)() = ::parallel_busy;
  void (*parallel_finish)() = ::parallel_finish;
};
inline ArtPoolRoutines art_pool;

// One step: 0 busy (call again), 1 ready, -1 failed (startup_art.message says why).
int32_t art_prepare_step();
// Waits for a batch in flight, frees every result and source; readiness and phase back to 0.
void art_release();

// art_sample, art_lerp_colour and art_blend_rgb, which the screens share, are declared with the kit.

// Runs job i of the ArtJob array jobs and sets its done flag (a ParallelRoutine).
void art_run_job(void* jobs, int32_t i);
// Runs art_prep's job indexes[i] (indexes an int32_t array).
void art_job_pool_item(void* indexes, int32_t i);

// The intro's credit lines (UTF-8), 0..19; null outside.
const char* art_credit_line(int32_t n);
// The setup prompts measured against the heading atlas, 0..4; null outside.
const char* art_setup_prompt(int32_t n);
