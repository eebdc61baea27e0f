// The spaceship module's tests: the palace's fixture (the city's game world, the synthetic data
// set, the PC-98 set on demand) with the module's step reports recorded, a look begun on demand.
#pragma once
#include <string>

#include "dos/leader/dos_space_module.h"
#include "tests/dos/dos_palace_fixture.h"

class DosSpaceTest : public DosPalaceTest {
 protected:
  void SetUp() override {
    DosPalaceTest::SetUp();
    look(0);
  }
  void look(int32_t index) {
    begin(index);
    dos_space_set_observer(e(), city_record_step, nullptr);
    city_steps().clear();
  }
  int32_t count(const std::string& name) const {
    int32_t n = 0;
    for (const CityStep& s : city_steps()) n += s.name == name ? 1 : 0;
    return n;
  }
};
