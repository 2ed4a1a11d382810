#include "db/connection.h"
#include "products/product_list_rows.h"
#include "sales/sales_commands.h"

// Every active product, stock 0 included, for the Sales page's search, by
// name (NOCASE, then id), each with its cover picture or none. The order is
// made here rather than by SQLite's sorter, which costs several times more
// for a catalogue of tens of thousands; the rows are read in id order (the
// table's own, no sort) so that the covers merge in one pass.
Result<JsonList<SaleProduct>> sales_products_list(Database const& db)
{
    Connection conn = TRY(open_connection(db.database_path));
    Statement query = TRY(Statement::prepare(conn.get(),
        "SELECT p.id, p.name, p.code, COALESCE(p.barcode, ''), p.sale_price, p.stock, p.unit_name, p.emoji "
        "FROM products p WHERE p.status = 'active' ORDER BY p.id"));
    ProductListRows rows(size_t(TRY(query_integer(conn.get(), "SELECT count(*) FROM products"))));
    RowReader column(query);
    JsonBuffer& out = rows.objects();
    while (TRY(query.step())) {
        int64_t const id = column.integer(0);
        std::string_view const name = column.text(1);
        rows.begin_row(0, name, id);
        out.put("{\"id\":");
        out.put_integer(id);
        out.put(",\"name\":");
        out.put_text(name);
        out.put(",\"code\":");
        out.put_text(column.text(2));
        out.put(",\"barcode\":");
        out.put_text(column.text(3));
        out.put(",\"salePrice\":");
        out.put_integer(column.integer(4));
        out.put(",\"stock\":");
        out.put_integer(column.integer(5));
        out.put(",\"unit\":");
        out.put_text(column.text(6));
        out.put(",\"emoji\":");
        out.put_text(column.text(7));
        out.put(",\"coverImageId\":");
        TRY(column.end_row());
        rows.end_row();
    }
    TRY(rows.attach_covers(conn));
    return JsonList<SaleProduct>{rows.sorted_list()};
}
