// How a service or a command answers a call of the page, once.
#pragma once

#include <functional>
#include <string>

// ok: `json` is the success value's JSON text; not ok: the failure value
// (the error object, or a JSON string refusal).
using Responder = std::function<void(bool ok, std::string json)>;
