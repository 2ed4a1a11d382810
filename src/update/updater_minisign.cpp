/*
 * Parses minisign public keys and signature files into fixed-size fields and checks a package
 * against them. Both parsers split their text with lines_of and decode the payload lines with
 * decode_base64, and they copy fields out only once the decoded length is known. Verification has
 * a fixed order: libsodium start and key id, then the signature over the package, then the global
 * signature over the trusted comment. verify_minisign_file maps the package and hands the bytes to
 * verify_minisign_bytes, so both entry points end in the same checks.
 */
#include "update/updater_minisign.h"

#include "lib/files.h"
#include "update/update_messages.h"
#include "update/updater_failure.h"

#include <sodium.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// 74 bytes, with the signature itself starting at offset 10.
constexpr size_t signature_payload_bytes = 2 + 8 + 64;
constexpr size_t public_key_payload_bytes = 2 + 8 + 32;

// The lines of a text, without their line ends ("\n" or "\r\n"). Nothing
// else is cut: the trusted comment's global signature covers its exact
// bytes, trailing blanks and tabs included.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final line feed adds no empty line: "a\nb\n" gives two lines, "a\nb\n\n" gives three. The
    // parsers compare the count exactly, so an extra blank line is refused.
    while (!text.empty()) {
        size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // A '\r' is a line end only in front of '\n'. On a last line without a line feed it stays,
        // and decode_base64 then refuses it.
        if (feed != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (feed == std::string_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
    return lines;
}

bool ensure_sodium()
{
    // Runs once, on first use, and the outcome holds for the whole process. sodium_init answers 1
    // when the library was already started, hence the comparison with 0.
    static bool const ready = sodium_init() >= 0;
    return ready;
}

Result<void> check_global_signature(MinisignPublicKey const& key, MinisignSignature const& signature)
{
    // The order is part of what was signed: the 64 raw signature bytes first, then the comment.
    std::vector<uint8_t> covered(signature.signature.begin(), signature.signature.end());
    covered.insert(covered.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), covered.data(), covered.size(), key.key.data()) != 0)
        return internal("signature: the trusted comment does not match its global signature");
    return {};
}

// Also starts libsodium, so it has to run before the other checks of a verification;
// check_global_signature relies on that.
Result<void> check_key_id(MinisignPublicKey const& key, MinisignSignature const& signature)
{
    if (!ensure_sodium())
        return internal("signature: the cryptography library could not start");
    if (key.key_id != signature.key_id)
        // No "public key" here: the page would read it as a missing configuration.
        return internal("signature: the package was signed with a key other than the configured one");
    return {};
}

}

std::optional<std::string> decode_base64(std::string_view text)
{
    if (!ensure_sodium())
        return std::nullopt;
    // Four characters give at most three bytes; the extra 3 covers a tail the division rounds off.
    // A 56-character public key line gets room for 45 bytes and fills 42.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    char const* end = nullptr;
    // No characters are ignored, so decoding stops at a blank or line break. With an end pointer
    // given, libsodium reports that stop only through the pointer, which is why it must equal the
    // end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &length,
            &end, sodium_base64_VARIANT_ORIGINAL) != 0
        || end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text)
{
    // Declared outside the branch because text, and later the lines, are views into it.
    std::string file_text;
    // A line feed marks the plain file text. Base64 followed by a line feed therefore takes the
    // plain path and fails the two-line count.
    if (text.find('\n') == std::string_view::npos) {
        auto decoded = decode_base64(text);
        if (!decoded)
            return internal("pubkey: the configured public key is not valid base64");
        file_text = std::move(*decoded);
        text = file_text;
    }
    auto lines = lines_of(text);
    if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:"))
        return internal("pubkey: the configured public key is not a minisign public key file");
    auto payload = decode_base64(lines[1]);
    // The length test comes first, which keeps the copies below inside the payload: bytes 2 to 9,
    // then 10 to 41.
    if (!payload || payload->size() != public_key_payload_bytes || payload->compare(0, 2, "Ed") != 0)
        return internal("pubkey: the configured public key is not an Ed25519 minisign key");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), payload->data() + 2, 8);
    std::memcpy(key.key.data(), payload->data() + 10, 32);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text)
{
    auto lines = lines_of(text);
    // The blank after the colon belongs to the prefix, not to the signed comment. Leaving it in
    // would make the global signature fail.
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
        return internal("signature: the package's signature is not a minisign signature file");
    auto payload = decode_base64(lines[1]);
    auto global = decode_base64(lines[3]);
    if (!payload || payload->size() != signature_payload_bytes || !global || global->size() != 64)
        return internal("signature: the package's signature is malformed");
    MinisignSignature signature;
    // The tags differ only in case, so the comparison must stay case-sensitive. The choice decides
    // what verify_minisign_bytes feeds to the signature check.
    if (payload->compare(0, 2, "Ed") == 0)
        signature.algorithm = MinisignAlgorithm::Legacy;
    else if (payload->compare(0, 2, "ED") == 0)
        signature.algorithm = MinisignAlgorithm::Prehashed;
    else
        return internal("signature: the package's signature uses an unknown algorithm");
    std::memcpy(signature.key_id.data(), payload->data() + 2, 8);
    std::memcpy(signature.signature.data(), payload->data() + 10, 64);
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    std::memcpy(signature.global_signature.data(), global->data(), 64);
    return signature;
}

Result<void> verify_minisign_bytes(MinisignPublicKey const& key, MinisignSignature const& signature, std::span<uint8_t const> data)
{
    TRY(check_key_id(key, signature));
    int verified = -1;
    if (signature.algorithm == MinisignAlgorithm::Legacy) {
        verified = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(), key.key.data());
    } else {
        // The full 64 bytes are needed: BLAKE2b mixes the output length into the hash, so a
        // shorter one is not a prefix of this one.
        std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
    }
    if (verified != 0)
        return internal("signature: the package does not match its signature");
    return check_global_signature(key, signature);
}

Result<void> verify_minisign_file(MinisignPublicKey const& key, MinisignSignature const& signature, std::filesystem::path const& file)
{
    // Checked before the file is opened, so a wrong key is reported even when the package cannot
    // be read.
    TRY(check_key_id(key, signature));
    auto opened = open_for_reading(file);
    if (opened.is_error())
        return updater_file_failure(update_messages::package_read_failed, opened.error());
    FileDescriptor const package = opened.release_value();
    int const fd = package.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return updater_errno_failure(update_messages::package_read_failed);
    size_t const size = static_cast<size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty package is verified as an empty span.
    if (size == 0)
        return verify_minisign_bytes(key, signature, {});
    // Mapped, not read: a package of hundreds of MiB never sits in the heap.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return updater_errno_failure(update_messages::package_read_failed);
    // Held in a variable so that the mapping is released after a refusal as well as a success.
    Result<void> outcome = verify_minisign_bytes(key, signature, std::span<uint8_t const>(static_cast<uint8_t const*>(mapped), size));
    ::munmap(mapped, size);
    return outcome;
}
