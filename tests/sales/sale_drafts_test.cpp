/*
 * Runs the draft commands against the fixture's database and judges them by what a later list, a
 * raw query or a dump of the sales tables shows. The id is the key throughout: a save under a
 * stored id replaces that order, however the id is spelled. The time of the first save decides the
 * place in the list, so tests about order set created_at by SQL instead of relying on the clock.
 * Refused commands are checked by their exact error and by tables that stay as they were.
 */
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"
#include "support/sales_fixture.h"
#include "support/update_flag.h"

#include <gtest/gtest.h>

using Rows = std::vector<std::string>;

namespace {

// id_a sorts before id_b. Tests that need the time of saving to decide the order save id_b first,
// so that sorting by id alone would give the wrong list.
constexpr char const* id_a = "3b241101-e2bb-4255-8caf-4136c566a962";
constexpr char const* id_b = "9c5b94b1-35ad-49bb-b118-8e8fc24abf80";

// The smallest input a save accepts: no customer, no note, cash with nothing received and, by
// default, no lines. The values go in by position, so a change in the field order of
// SaleDraftInput has to be followed here.
SaleDraftInput draft(std::string id, std::string label, std::vector<SaleLineInput> items = {})
{
    return {std::move(id), std::move(label), "", "", "", "cash", 0, std::move(items)};
}

// Turns each order into "id label", so that one comparison covers the number of orders, their
// sequence and their labels.
std::vector<std::string> labels(std::vector<SaleDraft> const& drafts)
{
    std::vector<std::string> out;
    for (auto const& d : drafts)
        out.push_back(d.id + " " + d.label);
    return out;
}

}

class SaleDraftsTest : public SalesTest {};

TEST_F(SaleDraftsTest, SavedOrdersListInTheOrderOfTheirFirstSave)
{
    // A database without orders answers an empty list, not an error.
    EXPECT_TRUE(must(sale_drafts_list(db)).empty());
    SaleDraftInput first = draft(id_a, "Đơn 01");
    // The blanks around the name are trimmed on saving: the list below answers "Chị Lan".
    first.customer_name = " Chị Lan ";
    first.customer_phone = "0903 111 222";
    first.note = "Gói quà";
    first.payment_method = "transfer";
    // 10^15 is the highest amount accepted; one more is refused in
    // ChecksInputInOrderBeforeTheGuard. The amount is kept although the order is to be paid by
    // transfer.
    first.cash_received = 1'000'000'000'000'000;
    must(sale_draft_save(db, first));
    // The product ids 5, 1, 3 are neither ascending nor descending, so a list sorted by product
    // would not pass for the order of the save.
    must(sale_draft_save(db, draft(id_b, "Đơn 02", {line(5, 2, 12000), line(1, 1, 4000), line(3, 4, 68000)})));

    auto listed = must(sale_drafts_list(db));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, id_a);
    EXPECT_EQ(listed[0].customer_name, "Chị Lan");
    EXPECT_EQ(listed[0].customer_phone, "0903 111 222");
    EXPECT_EQ(listed[0].note, "Gói quà");
    EXPECT_EQ(listed[0].payment_method, "transfer");
    EXPECT_EQ(listed[0].cash_received, 1'000'000'000'000'000);
    EXPECT_TRUE(listed[0].items.empty());
    ASSERT_EQ(listed[1].items.size(), 3u);  // the order of the save, not of the products
    EXPECT_EQ(listed[1].items[0].product_id, 5);
    EXPECT_EQ(listed[1].items[1].product_id, 1);
    EXPECT_EQ(listed[1].items[2].product_id, 3);
    EXPECT_EQ(listed[1].items[2].quantity, 4);
    EXPECT_EQ(listed[1].items[2].unit_price, 68000);

    // Saving the older one again changes it in place: it keeps its place,
    // takes the new lines only, and keeps its first time of saving.
    std::string created = query_text(db.database_path, std::string("SELECT created_at FROM sale_drafts WHERE id = '") + id_a + "'");
    // The same id with a "urn:uuid:" prefix, then as 32 capital hex digits without hyphens. Both
    // must reach the stored row; an id taken literally would add rows and break the count of 2
    // below.
    must(sale_draft_save(db, draft(std::string("urn:uuid:") + id_a, "Đơn 01", {line(1, 1, 4000), line(2, 1, 10000)})));
    must(sale_draft_save(db, draft("3B241101E2BB42558CAF4136C566A962", "Đơn 01b", {line(2, 3, 10000)})));
    listed = must(sale_drafts_list(db));
    EXPECT_EQ(labels(listed), (Rows{std::string(id_a) + " Đơn 01b", std::string(id_b) + " Đơn 02"}));
    ASSERT_EQ(listed[0].items.size(), 1u);
    EXPECT_EQ(listed[0].items[0].product_id, 2);
    // A save replaces the whole order, not just the fields that are filled: the empty name from
    // draft() overwrites "Chị Lan".
    EXPECT_EQ(listed[0].customer_name, "");
    EXPECT_EQ(query_text(db.database_path, std::string("SELECT created_at FROM sale_drafts WHERE id = '") + id_a + "'"), created);
    EXPECT_EQ(count_rows(db, "sale_drafts"), 2);

    must(sale_draft_delete(db, std::string("{") + id_b + "}"));
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_a) + " Đơn 01b"}));
    // Deleting an order takes its lines along: of the four stored lines, three belonged to id_b
    // and one is left.
    EXPECT_EQ(count_rows(db, "sale_draft_items"), 1);
    must(sale_draft_delete(db, id_b));  // never stored (any more): no error
}

TEST_F(SaleDraftsTest, TextsAreCleanedAndCut)
{
    // Trimming comes before cutting. The 62 characters lose their two blanks and are then cut to
    // 50 x; cutting first would keep the leading blank and leave only 49.
    SaleDraftInput input = draft(id_a, " " + std::string(60, 'x') + " ");
    input.customer_name = std::string(250, 'a');
    input.note = std::string(520, 'n');
    must(sale_draft_save(db, input));
    auto saved = must(sale_drafts_list(db)).at(0);
    EXPECT_EQ(saved.label, std::string(50, 'x'));
    EXPECT_EQ(saved.customer_name, std::string(200, 'a'));
    EXPECT_EQ(saved.note, std::string(500, 'n'));
}

TEST_F(SaleDraftsTest, ChecksInputInOrderBeforeTheGuard)
{
    // Gives the refused saves a stored order they could damage, and the guarded delete one it
    // could remove.
    must(sale_draft_save(db, draft(id_a, "Đơn 01", {line(1, 1, 4000)})));
    // Each case starts from a fresh valid input and differs only in what its lambda changes. The
    // quantity is 2 where the stored order has 1, so a save that slipped through would show in the
    // dump.
    auto with = [](auto change) {
        SaleDraftInput input = draft(id_a, "Đơn 01", {line(1, 2, 4000)});
        change(input);
        return input;
    };
    struct Case {
        char const* label;
        SaleDraftInput input;
        char const* message;
    };
    // Cases with two faults expect the message of the earlier check, which fixes the sequence: id,
    // label, phone, payment method, cash, lines. In the last case 10^9 units at 10^12 make 10^21,
    // which is beyond 64 bits as well as beyond the limit, so the check can't rest on a plain
    // product.
    Case const cases[] = {
        {"bad id, blank label", with([](SaleDraftInput& i) { i.id = "tab-1"; i.label = " "; }), sales_messages::draft_id_invalid},
        {"blank label, bad phone", with([](SaleDraftInput& i) { i.label = " \t "; i.customer_phone = "x"; }),
            sales_messages::draft_label_invalid},
        {"bad phone, bad method", with([](SaleDraftInput& i) { i.customer_phone = "(1)"; i.payment_method = "Cash"; }),
            sales_messages::phone_invalid},
        {"bad method, negative cash", with([](SaleDraftInput& i) { i.payment_method = "card"; i.cash_received = -1; }),
            sales_messages::payment_method_invalid},
        {"negative cash, bad line", with([](SaleDraftInput& i) { i.cash_received = -1; i.items = {line(0, 1, 1)}; }),
            sales_messages::cash_received_invalid},
        {"cash above 10^15", with([](SaleDraftInput& i) { i.cash_received = 1'000'000'000'000'001; }),
            sales_messages::cash_received_invalid},
        {"repeated product", with([](SaleDraftInput& i) { i.items = {line(1, 1, 1), line(1, 2, 1)}; }), sales_messages::lines_invalid},
        {"line total above 10^15", with([](SaleDraftInput& i) { i.items = {line(1, 1'000'000'000, 1'000'000'000'000)}; }),
            sales_messages::line_total_too_large},
    };
    // Compared only at the end, so one dump covers the invalid inputs and the guarded calls alike.
    Rows before = sales_tables_dump();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = sale_draft_save(db, c.input);
        ASSERT_TRUE(result.is_error());
        EXPECT_EQ(result.error(), validation(c.message));
    }
    // A malformed id is an error for delete too, unlike a well-formed id that isn't stored.
    auto refused_delete = sale_draft_delete(db, "");
    ASSERT_TRUE(refused_delete.is_error());
    EXPECT_EQ(refused_delete.error(), validation(sales_messages::draft_id_invalid));

    // The inputs from here on are valid, so the conflict can come only from the running update.
    set_update_preparing(db);
    auto guarded_save = sale_draft_save(db, with([](SaleDraftInput&) {}));
    ASSERT_TRUE(guarded_save.is_error());
    EXPECT_EQ(guarded_save.error(), conflict(db_messages::update_in_progress));
    auto guarded_delete = sale_draft_delete(db, id_a);
    ASSERT_TRUE(guarded_delete.is_error());
    EXPECT_EQ(guarded_delete.error(), conflict(db_messages::update_in_progress));
    EXPECT_EQ(must(sale_drafts_list(db)).size(), 1u);  // the list still answers
    EXPECT_EQ(sales_tables_dump(), before);
}

TEST_F(SaleDraftsTest, AMissingProductKeepsTheStoredVersion)
{
    must(sale_draft_save(db, draft(id_a, "Đơn 01", {line(1, 1, 4000)})));
    Rows before = sales_tables_dump();
    // Product 5 exists and stands before the missing 999. Had the save replaced lines as it went
    // without undoing them, the stored line for product 1 would be gone.
    auto result = sale_draft_save(db, draft(id_a, "Đơn 01", {line(5, 1, 12000), line(999, 1, 1000)}));
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error(), not_found(sales_messages::draft_product_missing));
    EXPECT_EQ(sales_tables_dump(), before);

    // Stopped, sold out and priced off the catalogue: an open order reserves nothing.
    must(sale_draft_save(db, draft(id_a, "Đơn 01", {line(4, 1, 1), line(3, 50, 1)})));
    EXPECT_EQ(must(sale_drafts_list(db)).at(0).items.size(), 2u);
    // The order above asks for 50 of a product with none in stock, and the stock is neither
    // checked nor lowered.
    EXPECT_EQ(stock_of(3), 0);
}

TEST_F(SaleDraftsTest, ReSavingDoesNotMoveAnOrderInTheList)
{
    // The second order's id sorts first, so only the time of the first save
    // puts the first order first.
    must(sale_draft_save(db, draft(id_b, "Đơn 01")));
    must(sale_draft_save(db, draft(id_a, "Đơn 02")));
    // Sets the times one second apart, since two saves in a row can fall into the same
    // millisecond.
    exec_sql(db, std::string("UPDATE sale_drafts SET created_at = '2026-12-01T08:00:00.000' WHERE id = '") + id_b + "';"
                 "UPDATE sale_drafts SET created_at = '2026-12-01T08:00:01.000' WHERE id = '" + id_a + "'");
    must(sale_draft_save(db, draft(id_b, "Đơn 01", {line(1, 1, 4000)})));
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_b) + " Đơn 01", std::string(id_a) + " Đơn 02"}));
    // Equal times fall back to the id.
    exec_sql(db, "UPDATE sale_drafts SET created_at = '2026-12-01T08:00:00.000'");
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_a) + " Đơn 02", std::string(id_b) + " Đơn 01"}));
}

TEST_F(SaleDraftsTest, AnOrderClosedAndStoredAgainTakesBackItsPlace)
{
    // The second order's id sorts first, so only the time of the first save
    // puts the first order first.
    must(sale_draft_save(db, draft(id_b, "Đơn 01", {line(1, 1, 4000)})));
    must(sale_draft_save(db, draft(id_a, "Đơn 02")));
    // Times well in the past make the test sharp: an order given a new time on its return would
    // land behind id_a.
    exec_sql(db, std::string("UPDATE sale_drafts SET created_at = '2020-01-01T08:00:00.000' WHERE id = '") + id_b + "';"
                 "UPDATE sale_drafts SET created_at = '2020-01-01T08:00:01.000' WHERE id = '" + id_a + "'");
    auto created_of = [&](char const* id) {
        return query_text(db.database_path, std::string("SELECT created_at FROM sale_drafts WHERE id = '") + id + "'");
    };

    // Closed, then brought back by an undo: the page saves it again under its id.
    must(sale_draft_delete(db, id_b));
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_a) + " Đơn 02"}));
    // Saved with the id in braces, so the time kept from the close has to be found under the
    // normalised id.
    must(sale_draft_save(db, draft(std::string("{") + id_b + "}", "Đơn 01", {line(1, 1, 4000)})));
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_b) + " Đơn 01", std::string(id_a) + " Đơn 02"}));
    EXPECT_EQ(created_of(id_b), "2020-01-01T08:00:00.000");

    // Another database with the same id takes nothing from this one's close.
    must(sale_draft_delete(db, id_b));
    // At this point id_b is closed in db and its old time is waiting to be taken back. If that
    // time were kept by id alone, the save into the other database would pick it up. The folder is
    // declared first, so it is destroyed after the Database that uses it.
    TempDataFolder other_folder;
    Database other = must(init_database(other_folder.path()));
    must(sale_draft_save(other, draft(id_b, "Đơn 01")));
    EXPECT_NE(query_text(other.database_path, std::string("SELECT created_at FROM sale_drafts WHERE id = '") + id_b + "'"),
        "2020-01-01T08:00:00.000");

    // The time is taken back once: a sold order's id saved later is a new order.
    must(sale_draft_save(db, draft(id_b, "Đơn 01", {line(1, 1, 4000)})));
    CheckoutInput sale = cash_sale({line(1, 1, 4000)}, 4000);
    // Naming the draft makes the checkout close it. Unlike a delete, this leaves no time behind
    // for a later save under the same id.
    sale.draft_id = id_b;
    must(sale_checkout(db, sale));
    must(sale_draft_save(db, draft(id_b, "Đơn 03")));
    EXPECT_NE(created_of(id_b), "2020-01-01T08:00:00.000");
    // id_b now carries the present time, so it follows id_a, which is still dated 2020.
    EXPECT_EQ(labels(must(sale_drafts_list(db))), (Rows{std::string(id_a) + " Đơn 02", std::string(id_b) + " Đơn 03"}));
}
