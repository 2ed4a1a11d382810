// The end-to-end update cycle's newer program: the same code as the test
// program, calling itself the next version (it overrides the weak default).
#include "config/package_version.h"

std::string_view package_version()
{
    return VELM_NEXT_VERSION;
}
