// Minisign signatures whose trusted comment ends in blanks or tabs, or is
// empty. The global signature covers the comment's exact bytes, so only the
// line end may be cut from it. Signatures are made here with libsodium as
// minisign makes them (prehashed "ED") and by Debian's minisign itself;
// `minisign -V` is asked about each one too, so a case the tool refuses
// cannot pass here. The keys' and signatures' base64 is read strictly.
#include "update/updater_minisign.h"

#include "support/file_bytes.h"
#include "support/loopback_https.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string base64(std::string_view bytes)
{
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating NUL
    return text;
}

// A minisign key pair in memory, signing the way minisign does.
class Signer {
public:
    Signer()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_public.data(), m_secret.data());
        randombytes_buf(m_id.data(), m_id.size());
    }

    std::string public_key_file() const
    {
        return "untrusted comment: minisign public key\n" + base64("Ed" + bytes(m_id) + bytes(m_public)) + "\n";
    }

    std::string signature_file(std::string_view data, std::string const& comment) const
    {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash {};
        crypto_generichash(hash.data(), hash.size(), reinterpret_cast<unsigned char const*>(data.data()), data.size(), nullptr, 0);
        std::string const signature = sign(bytes(hash));
        std::string const global = sign(signature + comment);
        return "untrusted comment: signature from minisign secret key\n" + base64("ED" + bytes(m_id) + signature) + "\n"
            + "trusted comment: " + comment + "\n" + base64(global) + "\n";
    }

private:
    template<size_t N>
    static std::string bytes(std::array<unsigned char, N> const& array) { return std::string(array.begin(), array.end()); }

    std::string sign(std::string const& message) const
    {
        std::array<unsigned char, crypto_sign_BYTES> out {};
        crypto_sign_detached(out.data(), nullptr, reinterpret_cast<unsigned char const*>(message.data()), message.size(), m_secret.data());
        return bytes(out);
    }

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret {};
    std::array<unsigned char, 8> m_id {};
};

class MinisignCommentTest : public ::testing::Test {
protected:
    TempDataFolder work;
    fs::path const data = work.path() / "velm-0.2.0";
    fs::path const pub = work.path() / "key.pub";
    fs::path const sig = work.path() / "velm-0.2.0.minisig";

    void SetUp() override { write_file_bytes(data, "the new program"); }

    // What our verifier answers for the signature text; the comment read is
    // given back through `comment`.
    Result<void> verify(std::string const& public_key, std::string const& signature_text, std::string* comment = nullptr)
    {
        MinisignPublicKey key = TRY(parse_minisign_public_key(public_key));
        MinisignSignature signature = TRY(parse_minisign_signature(signature_text));
        if (comment)
            *comment = signature.trusted_comment;
        return verify_minisign_file(key, signature, data);
    }

    // Debian's minisign on the same files.
    bool minisign_accepts(std::string const& public_key, std::string const& signature_text)
    {
        write_file_bytes(pub, public_key);
        write_file_bytes(sig, signature_text);
        int status = std::system(("minisign -V -q -p '" + pub.string() + "' -m '" + data.string() + "' -x '" + sig.string()
            + "' >/dev/null 2>&1").c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

}  // namespace

TEST_F(MinisignCommentTest, CommentsEndingInBlanksTabsOrNothingVerifyOverTheirExactBytes)
{
    Signer const signer;
    std::string const public_key = signer.public_key_file();
    struct Case {
        char const* label;
        std::string comment;
        bool crlf;  // line ends "\r\n" instead of "\n"
    };
    Case const cases[] = {
        {"no blank at the end", "timestamp:1797512056\tfile:velm-0.2.0\tversion:0.2.0", false},
        {"a blank at the end", "version:0.2.0 ", false},
        {"a tab at the end", "version:0.2.0\t", false},
        {"two blanks at the end", "timestamp:1797512056 version:0.2.0  ", false},
        {"empty", "", false},
        {"only blanks", "   ", false},
        {"a blank at the end, CRLF line ends", "version:0.2.0 ", true},
        {"empty, CRLF line ends", "", true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = signer.signature_file(read_file_bytes(data), c.comment);
        if (c.crlf)
            text = replace_all(text, "\n", "\r\n");
        ASSERT_TRUE(minisign_accepts(public_key, text));
        std::string comment;
        auto verified = verify(public_key, text, &comment);
        EXPECT_FALSE(verified.is_error()) << verified.error().message;
        EXPECT_EQ(comment, c.comment);

        // The comment's blanks are signed: one more or one fewer breaks it.
        std::string const comment_line = "trusted comment: " + c.comment + (c.crlf ? "\r\n" : "\n");
        for (std::string const& edited : {c.comment + " ", c.comment.empty() ? std::string("x") : c.comment.substr(0, c.comment.size() - 1)}) {
            std::string tampered = replace_all(text, comment_line, "trusted comment: " + edited + (c.crlf ? "\r\n" : "\n"));
            ASSERT_NE(tampered, text);
            EXPECT_FALSE(minisign_accepts(public_key, tampered));
            auto refused = verify(public_key, tampered);
            ASSERT_TRUE(refused.is_error()) << "comment [" << edited << "]";
            EXPECT_NE(refused.error().message.find("signature"), std::string::npos) << refused.error().message;
        }
    }
}

TEST_F(MinisignCommentTest, SignaturesMadeByMinisignItselfVerify)
{
    fs::path const key = work.path() / "key.sec";
    run_shell("minisign -G -W -p '" + pub.string() + "' -s '" + key.string() + "' >/dev/null");
    std::string const public_key = read_file_bytes(pub);
    for (std::string const comment : {"version:0.2.0", "version:0.2.0 ", "version:0.2.0\t", "abc  "}) {
        SCOPED_TRACE("[" + comment + "]");
        run_shell("minisign -S -s '" + key.string() + "' -m '" + data.string() + "' -x '" + sig.string() + "' -t '" + comment
            + "' >/dev/null");
        std::string read_back;
        auto verified = verify(public_key, read_file_bytes(sig), &read_back);
        EXPECT_FALSE(verified.is_error()) << verified.error().message;
        EXPECT_EQ(read_back, comment);
    }
}

TEST(MinisignBase64, EveryByteAndEveryPaddingReadsBack)
{
    std::string all;
    for (int i = 0; i < 256 * 3 + 2; ++i)
        all.push_back(char(uint8_t(i * 7)));
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, unsigned(all.size())}) {
        std::string bytes = all.substr(0, length);
        std::string text = base64(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(decode_base64(text), bytes) << text;
    }
    EXPECT_EQ(decode_base64("+/8="), std::string("\xFB\xFF"));
    EXPECT_EQ(decode_base64("QQ=="), std::string("A"));
}

// Only the one text of some bytes is read.
TEST(MinisignBase64, AnyOtherTextIsRefused)
{
    // Short, padding alone or inside, bits past the last byte, white space,
    // the URL alphabet, a NUL.
    std::string_view const refused[] = {"QQ=", "QQ", "Q===", "====", "QQ==QQ==", "Q=Q=", "QR==", "QUJ=", "AQID\n", " AQID", "AQ-_",
        std::string_view("AQI\0", 4)};
    for (std::string_view text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decode_base64(text).has_value());
    }
    EXPECT_EQ(decode_base64("QUI="), std::string("AB"));
}
