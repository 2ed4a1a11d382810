/*
 * Hands out VELM_PACKAGE_VERSION unless a strong definition is linked in.
 */
#include "config/package_version.h"

__attribute__((weak)) std::string_view package_version()
{
    return VELM_PACKAGE_VERSION;
}
