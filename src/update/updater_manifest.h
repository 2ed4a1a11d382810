// The release manifest that the update endpoint serves (docs/updates.md):
//   {
//     "version": "0.2.0",                 SemVer 2.0.0, at most 64 characters
//     "date": "2026-12-16T08:00:00Z",     optional text
//     "notes": "...",                     optional text
//     "level": "recommended",             optional: "required", "recommended", else normal
//     "platforms": {
//       "linux-x86_64": {
//         "url": "https://.../velm-0.2.0-linux-x86_64",
//         "size": 41234567,                the package's exact size in bytes
//         "signature": "<base64 of the package's .minisig file>"
//       }
//     }
//   }
// Unknown keys are ignored. The manifest itself is not signed: what binds
// the package to its version is the signature's trusted comment, which
// must name "version:<the manifest's version>" (checked after download).
#pragma once

#include "lib/error.h"

#include <cstdint>
#include <string>
#include <string_view>

struct ReleaseManifest {
    std::string version;
    std::string date;
    std::string notes;
    std::string raw_json;  // the whole manifest, compact, for the page
    std::string package_url;
    uint64_t package_size = 0;
    std::string signature;  // the .minisig file's text
};

namespace limits {
inline constexpr uint64_t update_manifest_max_bytes = 1'048'576;
inline constexpr uint64_t update_package_max_bytes = 536'870'912;  // 512 MiB
}

// This build's key under "platforms", e.g. "linux-x86_64".
std::string_view update_platform_key();

Result<ReleaseManifest> parse_release_manifest(std::string_view text, std::string_view platform);
