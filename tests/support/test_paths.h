// The checkout, the build folder and the shared test data, for the tests that read or write files there:
// QOR_SOURCE_DIR, QOR_BINARY_DIR and QOR_TESTDATA_DIR, each a C string (not a literal to paste others to:
// std::string(QOR_SOURCE_DIR) + "/..."). The build gives every test file this header first. The paths are
// defined once, in test_paths.cpp, and not on every test file's command line: a clone in another folder then
// compiles the same test files, and the compiler cache answers them.
#pragma once

extern const char* const qor_test_source_dir;
extern const char* const qor_test_binary_dir;
extern const char* const qor_test_testdata_dir;

#define QOR_SOURCE_DIR qor_test_source_dir
#define QOR_BINARY_DIR qor_test_binary_dir
#define QOR_TESTDATA_DIR qor_test_testdata_dir
