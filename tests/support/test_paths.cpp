#include "support/test_paths.h"

const char* const qor_test_source_dir = QOR_SOURCE_PATH;
const char* const qor_test_binary_dir = QOR_BINARY_PATH;
const char* const qor_test_testdata_dir = QOR_TESTDATA_PATH;
