// Fuzzes the Hall of Fame's file, which lies in the player's folder: the input (up to 1,000 bytes)
// is the file. LoadHallOfFame reads it, the game just finished is entered (the first entry's own
// score and level, so equal keys are met) and shown, then the table is shown again. Every name of
// the table must end by its 32nd byte after the load, the entry's slot must be 0 to 5, and nothing
// may read or write outside a block (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/reports/reports_fame.h"
#include "game/reports_fixture.h"

namespace {

void hall_of_fame_check(bool ok) {
  if (!ok) std::abort();
}

// The report tests' fixture (template 148, the background picture, a player who answers every
// wait), set up once: each input only replaces the file and the table.
class FameFuzz : public ReportsTest {
 public:
  void TestBody() override {}
  void up() { SetUp(); }
  void run(const uint8_t* data, size_t size) {
    files_.put(GameRules::kFameFileName, std::vector<uint8_t>(data, data + size));
    call_(LoadHallOfFame, VM_FN(LoadHallOfFame));
    for (uint32_t s = 0; s < fame_entry::kEntries; ++s)
      for (const uint32_t name : {fame_entry::kLeader, fame_entry::kNation})
        hall_of_fame_check(vm_read8(vm_far_add(gg_addr(gg::g_hallOfFame, s), name + fame_entry::kNameBytes - 1)) == 0);
    gg_write16(gg::g_lastQorScore, 0, static_cast<uint16_t>(vm_read16(gg_addr(gg::g_hallOfFame, 0))));
    gg_write16(gg::g_difficultyLevel, 0, static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_hallOfFame, 0), 2))));
    hall_of_fame_check(call_(InsertHallOfFameEntry, VM_FN(InsertHallOfFameEntry), w(0)) < fame_entry::kEntries);
    call_(ShowHallOfFame, VM_FN(ShowHallOfFame), w(-1));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FameFuzz* fuzz = [] {
    auto* f = new FameFuzz;
    f->up();
    return f;
  }();
  fuzz->run(data, size < 1000 ? size : 1000);
  return 0;
}
