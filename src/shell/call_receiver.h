// What the script bridge and the framed calls hand each call to: the window,
// which knows its view and passes the call to its command channel.
#pragma once

#include "shell/channel.h"

#include <optional>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

class CallReceiver {
public:
    virtual ~CallReceiver() = default;
    // This window's view; null before it is made and once it is gone.
    virtual WebKitWebView* view() const = 0;
    // `respond` is called once. `framed`: a framed call's arrays, valid until then.
    virtual void receive(std::string_view name, std::optional<std::string_view> args_json, CallContext context,
                         Responder respond, FramedArrays* framed = nullptr) = 0;
};
