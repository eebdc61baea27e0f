// The presentation-diag block: the core readers' counters and failure ring, the DOS data counters
// and issue rows, and the state lines of the zoom layer, the Birth driver, the Modern startup and
// the shown DOS engine instance.
#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/core_read.h"
#include "present/pres_verify.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kDiagLineMax = 1024;
constexpr uint32_t kDiagRingShown = 16;

struct DiagLine {
  char text[kDiagLineMax];
  int32_t length = 0;
  // Appends the whole piece when the line stays shorter than limit characters; 0 when it would not.
  int32_t add(const char* piece, int32_t limit = kDiagLineMax) {
    const int32_t n = static_cast<int32_t>(std::strlen(piece));
    if (length + n >= limit) return 0;
    std::memcpy(text + length, piece, static_cast<size_t>(n) + 1);
    length += n;
    return 1;
  }
};

void diag_text_line(const char* text) {
  DiagLine line;
  line.add("presentation-diag ");
  line.add(text != nullptr ? text : "");
  host_log(line.text);
}

}  // namespace

void pres_diag_dump() {
  const CoreReadStats st = core_read_stats();
  char piece[160];
  std::snprintf(piece, sizeof piece,
                "presentation-diag bad_reads %u bad_handles %u forbidden %u dropped %u rgn_overflows %u records %u",
                st.bad_reads, st.bad_handles, st.forbidden, st.dropped, st.rgn_overflows, st.records);
  host_log(piece);
  const uint32_t shown = st.records < kDiagRingShown ? st.records : kDiagRingShown;
  for (uint32_t i = 0; i < shown; ++i) {
    std::snprintf(piece, sizeof piece, "presentation-diag last %08X probe %u", st.ring[i].address,
                  static_cast<unsigned>(st.ring[i].hook));
    host_log(piece);
  }

  DiagLine line;
  line.add("presentation-diag pdos");
  for (int32_t n = 0; n < kDosCounterCount; ++n) {
    std::snprintf(piece, sizeof piece, " %s %u", dos_data_counter_name(n), dos_data_counter(n));
    line.add(piece);
  }
  host_log(line.text);

  DiagLine rows;
  rows.add("presentation-diag pdos_rows");
  const int32_t issues = dos_data_issue_count();
  bool full = false;
  for (int32_t i = 0; i < issues && !full; ++i) {
    uint32_t counts[kDosIssueKinds] = {};
    const uint16_t row = dos_data_issue(i, counts);
    for (int32_t k = 0; k < kDosIssueKinds && !full; ++k) {
      if (counts[k] == 0) continue;
      std::snprintf(piece, sizeof piece, " r%u.%s %u", static_cast<unsigned>(row), dos_data_issue_name(k), counts[k]);
      full = rows.add(piece, kPresDiagRowsLineMax) == 0;
    }
  }
  host_log(rows.text);

  diag_text_line(zoom_routines.stats_line());
  diag_text_line(bs_diag_text());
  diag_text_line(modern_routines.startup_state_line());
  diag_text_line(dos_routines.mux_stats_text(0));
  diag_text_line(dos_routines.mux_stats_text(1));
}
