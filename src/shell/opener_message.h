#pragma once

#include <string>

// What the user reads when no program could open the folder holding `file_path`:
// the folder to open by hand, in Vietnamese (GLib's own reason is English).
std::string folder_open_failure(std::string const& file_path);
