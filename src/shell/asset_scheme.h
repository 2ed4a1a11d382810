// The asset scheme: velm://localhost serves the page's files compiled into
// the program (config/assets.h).
#pragma once

#include "config/app_description.h"

typedef struct _WebKitWebContext WebKitWebContext;

// `description` outlives the context.
void register_asset_scheme(WebKitWebContext* context, AppDescription const& description);
