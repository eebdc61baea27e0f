// The file readers' routines for the layers below.
#include "formats/formats_routines.h"

void formats_install_routines() {
  formats_routines = FormatsRoutines{.zip_open = zip_open,
                                     .zip_close = zip_close,
                                     .zip_find = zip_find,
                                     .zip_find_path = zip_find_path,
                                     .zip_read_entry = zip_read_entry};
}
