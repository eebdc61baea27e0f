// The controller's answers about its scaling, kind and DOS instance.
#include "present/pres_queries.h"

void pres_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect) {
  // STAND-IN(present): the controller reports its scaling; until then integer, nearest, whole picture 4:3
  *mode = 0;
  *filter = 0;
  *aspect = 1;
}

int32_t pres_kind_in_force() {
  // STAND-IN(present): the controller's pending or active kind; until then windows
  return 0;
}

int32_t pres_dos_instance() {
  // STAND-IN(present): the DOS engine instance in use; until then VGA
  return 0;
}
