// The script bridge: the page's script messages to "velm", {name, args}
// with `args` the argument's JSON text, each answered with its envelope as
// one string.
#pragma once

#include "shell/call_receiver.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;

// Registers the handler on the view's content manager; `receiver` outlives it.
void connect_script_bridge(WebKitUserContentManager* content, CallReceiver& receiver);
