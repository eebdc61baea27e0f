// Animation change tables: for each animation the compositor meets, a summed-area table counting
// the pixels that are not the same in every frame, so that a sample whose footprint covers none of
// them is static and never forces a recompose. Also the rule for the earliest next compose.
#pragma once
#include <atomic>
#include <cstdint>

struct PackAsset;
struct PackImage;

inline constexpr int32_t kComposeChangeTables = 64;
inline constexpr int64_t kComposeChangeRetryMs = 500;
inline constexpr int64_t kComposeChangeMaxPixels = 4'194'304;

enum ComposeChangeState : int32_t { kChangeNotBuilt = 0, kChangeFailed = 1, kChangeReady = 2 };

struct ChangeTable {
  const int32_t* frames;  // the animation's image ids: with the next two fields, the key
  int32_t frame_count;
  int32_t scale_step;     // 0 full-size images, n the reduced variant n
  int32_t terrain;        // made for terrain cells
  std::atomic<int32_t> state;
  uint64_t last_attempt;  // animation clock ms + 1; 0 before the first attempt
  int32_t width, height;
  int32_t* sums;          // (width + 1) x (height + 1); [y][x] counts the changing pixels above and left
};

// This part's variables in the compositor's record (compose_record.h).
struct ComposeChangePart {
  ChangeTable change_tables[kComposeChangeTables]{};
  std::atomic<int32_t> change_table_records{};
  // A terrain table became ready on a retry: the image step asks for a full compose.
  int32_t change_images_changed{};
  // First-attempt successes in the verify mode, read and cleared by the image step.
  int32_t change_built_count{};
};

ChangeTable* compose_change_table(const int32_t* frames, int32_t frame_count, int32_t scale_step, int32_t terrain);
int32_t compose_change_table_build(ChangeTable* table);
// Builds again every record in state 0 whose last attempt is 500 ms or more behind the clock;
// only terrain records unless all is set.
void compose_change_tables_retry_due(int32_t all);
void compose_change_tables_retry();
void compose_change_tables_free();
void compose_set_change_tables(int32_t on);
int32_t compose_change_table_count(const ChangeTable* table, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t compose_asset_static(const PackAsset* asset, double x, double y, double step_x, double step_y, int32_t wide);
ChangeTable* compose_asset_change_table(const PackAsset* asset);
// requested: clock ms of the wanted compose, all ones for none; compose_start_us: host time it began.
int64_t compose_next_compose_time(uint64_t requested, uint64_t compose_start_us);
int32_t compose_image_at_step(int32_t image, int32_t scale_step, PackImage* out);
