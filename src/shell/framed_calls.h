// The framed calls: "ipc://localhost/<name>", POST, one body of lengths,
// the argument's text and its byte arrays (shell/channel.h), answered with
// a body framed alike. They pass the same gate as a script message.
#pragma once

#include "shell/call_receiver.h"

typedef struct _WebKitWebContext WebKitWebContext;

// Registers the command channel's scheme; `receiver` outlives the context.
void register_framed_calls(WebKitWebContext* context, CallReceiver& receiver);
