// Stores an open order whole: its fields and exactly the lines of this save,
// in this save's order. A save reserves nothing: stock, prices and status are
// not looked at, only that each line's product exists. After COMMIT the
// stored lines are those of the last successful save; a failed save leaves
// the previous version as it was.
#include "db/connection.h"
#include "lib/text.h"
#include "sales/sale_checks.h"
#include "sales/sale_draft_rows.h"
#include "sales/sales_commands.h"
#include "sales/sales_messages.h"

namespace {

struct CleanDraft {
    std::string id;
    std::string label;
    std::string customer_name;
    std::string customer_phone;
    std::string note;
    PaymentMethod payment_method = PaymentMethod::Cash;
};

Result<CleanDraft> check_draft(SaleDraftInput const& input)
{
    CleanDraft draft;
    draft.id = TRY(check_draft_id(input.id));
    draft.label = clean_text(input.label, limits::draft_label_chars);
    if (draft.label.empty())
        return validation(sales_messages::draft_label_invalid);
    draft.customer_name = clean_text(input.customer_name, limits::customer_name_chars);
    draft.customer_phone = TRY(check_phone_chars(input.customer_phone));
    draft.note = clean_text(input.note, limits::sale_note_chars);
    draft.payment_method = TRY(parse_payment_method(input.payment_method));
    if (input.cash_received < 0 || input.cash_received > limits::sale_amount_max)
        return validation(sales_messages::cash_received_invalid);
    TRY(check_sale_lines(input.items, EmptyLines::Allowed));
    return draft;
}

// `created_at`: the time of the first save of an order closed and brought
// back; none for a new order, which takes the present time.
Result<void> save_sale_draft_tx(Database const& db, CleanDraft const& draft, SaleDraftInput const& input,
    std::optional<std::string> const& created_at)
{
    Connection conn = TRY(open_connection(db.database_path));
    WriteTransaction tx = TRY(WriteTransaction::begin_immediate(conn.get()));
    {
        Statement exists = TRY(Statement::prepare(conn.get(), "SELECT EXISTS(SELECT 1 FROM products WHERE id = ?1)"));
        for (SaleLineInput const& line : input.items) {
            exists.reset();
            TRY(exists.bind(1, line.product_id));
            TRY(exists.step());
            if (!TRY(exists.integer(0)))
                return not_found(sales_messages::draft_product_missing);
        }
    }
    {
        Statement upsert = TRY(Statement::prepare(conn.get(),
            "INSERT INTO sale_drafts(id, label, customer_name, customer_phone, note, payment_method, cash_received, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, COALESCE(?8, strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))) "
            "ON CONFLICT(id) DO UPDATE SET label = excluded.label, customer_name = excluded.customer_name, "
            "customer_phone = excluded.customer_phone, note = excluded.note, payment_method = excluded.payment_method, "
            "cash_received = excluded.cash_received, updated_at = strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"));
        TRY(upsert.bind_all(draft.id, draft.label, draft.customer_name, draft.customer_phone, draft.note,
            payment_method_word(draft.payment_method),
            input.cash_received, created_at));
        TRY(upsert.exec());
    }
    {
        Statement clear = TRY(Statement::prepare(conn.get(), "DELETE FROM sale_draft_items WHERE draft_id = ?1"));
        TRY(clear.bind(1, std::string_view(draft.id)));
        TRY(clear.exec());
    }
    Statement insert = TRY(Statement::prepare(conn.get(),
        "INSERT INTO sale_draft_items(draft_id, product_id, quantity, unit_price) VALUES (?1, ?2, ?3, ?4)"));
    TRY(insert.bind(1, std::string_view(draft.id)));
    for (SaleLineInput const& line : input.items) {
        insert.reset();
        TRY(insert.bind_from(2, line.product_id, line.quantity, line.unit_price));
        TRY(insert.exec());
    }
    return tx.commit();
}

}

Result<void> sale_draft_save(Database const& db, SaleDraftInput const& input)
{
    CleanDraft draft = TRY(check_draft(input));
    TRY(check_update_guard(db));
    std::optional<std::string> closed_at = closed_draft_created_at(db.database_path, draft.id);
    TRY(save_sale_draft_tx(db, draft, input, closed_at));
    if (closed_at)
        forget_closed_draft(db.database_path, draft.id);
    return {};
}
