// The running version: the project's version from CMake, the one source of
// it. Weak, so that the end-to-end update test can link a second program
// that calls itself a newer version without building the core twice.
#pragma once

#include <string_view>

std::string_view package_version();
