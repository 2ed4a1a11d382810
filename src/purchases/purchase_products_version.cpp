#include "purchases/purchase_commands.h"

#include <cstring>

namespace {

// FNV-1a over 8-byte words, then the length: each step is a bijection of the
// state, so a reply that differs in one word always differs here.
uint64_t reply_hash(std::string_view text)
{
    uint64_t constexpr prime = 0x100000001b3ULL;
    uint64_t hash = 0xcbf29ce484222325ULL;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        hash = (hash ^ word) * prime;
    }
    for (; at < text.size(); ++at)
        hash = (hash ^ static_cast<unsigned char>(text[at])) * prime;
    hash = (hash ^ text.size()) * prime;
    return hash ^ (hash >> 29);
}

}

// The hash of the very reply purchase_products_list would give now: a page
// that holds the list of this version holds what the database holds. The
// list is made in full (about a tenth of a visit's crossing); what it saves
// is the reply's crossing and parsing when nothing changed.
Result<std::string> purchase_products_version(Database const& db)
{
    JsonList<PurchaseProduct> const list = TRY(purchase_products_list(db));
    char text[17];
    uint64_t hash = reply_hash(list.json);
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[i] = "0123456789abcdef"[hash & 15];
    return std::string(text, 16);
}
