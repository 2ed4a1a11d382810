// Minisign signatures (Ed25519), verified with libsodium. A signature file
// has four lines:
//   untrusted comment: <anything>
//   base64( algorithm[2] | key id[8] | signature[64] )
//   trusted comment: <text>
//   base64( global signature[64] )
// "Ed" signs the file itself (legacy); "ED" signs its BLAKE2b-512 hash
// (prehashed). The global signature covers signature[64] followed by the
// trusted comment's bytes, so the trusted comment cannot be changed
// without the secret key. A public key file has two lines: an untrusted
// comment, then base64( "Ed" | key id[8] | public key[32] ).
#pragma once

#include "lib/error.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct MinisignPublicKey {
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 32> key{};
};

enum class MinisignAlgorithm { Legacy, Prehashed };

struct MinisignSignature {
    MinisignAlgorithm algorithm = MinisignAlgorithm::Prehashed;
    std::array<uint8_t, 8> key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};
};

// Standard base64 with padding; none for anything else.
std::optional<std::string> decode_base64(std::string_view text);

// The text of a public-key file, or that text in base64 as the build
// setting holds it. Errors name the public key ("pubkey").
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// The text of a signature file. Errors name the signature.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks the key id, the signature over the data (streamed from the file
// for the prehashed form) and the global signature over the trusted
// comment. Every refusal says "signature"; a file that cannot be read is a
// file-system failure (update_messages::package_read_failed).
Result<void> verify_minisign_file(MinisignPublicKey const& key, MinisignSignature const& signature,
    std::filesystem::path const& file);
Result<void> verify_minisign_bytes(MinisignPublicKey const& key, MinisignSignature const& signature,
    std::span<uint8_t const> data);
