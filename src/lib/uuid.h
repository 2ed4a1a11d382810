#pragma once

#include <string>

// A fresh random UUID (RFC 4122 version 4) in lower-case text, 36 characters.
std::string new_uuid_v4();
