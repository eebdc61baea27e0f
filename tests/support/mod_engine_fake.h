// A small graphics-mod engine for the tests of the layers below options/: installed in
// options_routines, it keeps identities as (name, digest) lists, lists as graphics-mods.cfg
// lists behave, the notes as one text and the current set as whatever set was handed over.
// Memory is host memory, as the real engine's records hold it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "options/options_routines.h"

class ModEngineFake {
 public:
  ModEngineFake();   // installs the fake bodies
  ~ModEngineFake();  // frees the current set and puts the least bodies back
  ModEngineFake(const ModEngineFake&) = delete;
  ModEngineFake& operator=(const ModEngineFake&) = delete;
};

// An identity of the named files; every digest is the seed repeated, so two mods with the same
// names and seed are the same mod. The caller frees it with mod_identity_free.
ModIdentity fake_mod_identity(std::initializer_list<const char*> names, uint8_t seed = 1);
ModIdentity fake_mod_identity(const std::string* names, size_t count, uint8_t seed);
// A set of the named files (kind from the name: qordataN.rsc 1, else 2), each one byte.
void fake_mod_set(ModSet* set, std::initializer_list<const char*> names);
