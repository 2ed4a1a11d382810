// The schema, one script per migration. The final form of every table is
// what the latest script that touches it creates; earlier forms stay here
// verbatim because later scripts rebuild or extend exactly those forms.
//
// Time stamps: catalogue rows, stock movements, debtors and the version
// table use UTC with a trailing "Z"; documents, ledgers, expenses, settings
// and histories use local time without a zone.
#include "db/schema.h"

namespace {

// Catalogue. inventory_movements knows no 'return' yet (added by 2).
constexpr std::string_view migration_1 = R"sql(
CREATE TABLE units (
    name TEXT PRIMARY KEY NOT NULL CHECK (length(name) BETWEEN 1 AND 50),
    normalized_name TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 200),
    code TEXT NOT NULL UNIQUE CHECK (length(code) BETWEEN 1 AND 32),
    barcode TEXT NULL CHECK (barcode IS NULL OR length(barcode) BETWEEN 1 AND 64),
    sale_price INTEGER NOT NULL CHECK (sale_price > 0 AND sale_price <= 1000000000000),
    latest_cost INTEGER NOT NULL DEFAULT 0 CHECK (latest_cost BETWEEN 0 AND 1000000000000),
    stock INTEGER NOT NULL DEFAULT 0 CHECK (stock BETWEEN 0 AND 1000000000),
    unit_name TEXT NOT NULL REFERENCES units(name) ON UPDATE CASCADE,
    low_stock INTEGER NOT NULL DEFAULT 0 CHECK (low_stock BETWEEN 0 AND 1000000000),
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'inactive')),
    conversion_unit TEXT NULL CHECK (conversion_unit IS NULL OR length(conversion_unit) BETWEEN 1 AND 50),
    conversion_factor INTEGER NULL CHECK (conversion_factor IS NULL OR conversion_factor > 0),
    emoji TEXT NOT NULL DEFAULT '📦',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    CHECK ((conversion_unit IS NULL AND conversion_factor IS NULL) OR (conversion_unit IS NOT NULL AND conversion_factor IS NOT NULL))
);

CREATE UNIQUE INDEX products_barcode_unique ON products(barcode) WHERE barcode IS NOT NULL;

CREATE TABLE product_images (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    storage_name TEXT NOT NULL UNIQUE,
    original_name TEXT NOT NULL CHECK (length(original_name) BETWEEN 1 AND 255),
    mime_type TEXT NOT NULL CHECK (mime_type IN ('image/jpeg', 'image/png', 'image/webp')),
    position INTEGER NOT NULL CHECK (position >= 0),
    is_cover INTEGER NOT NULL DEFAULT 0 CHECK (is_cover IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE INDEX product_images_product_position ON product_images(product_id, position);
CREATE UNIQUE INDEX product_images_one_cover ON product_images(product_id) WHERE is_cover = 1;

CREATE TABLE inventory_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    movement_type TEXT NOT NULL CHECK (movement_type IN ('initial', 'adjustment', 'sale', 'purchase')),
    quantity_before INTEGER NOT NULL,
    quantity_after INTEGER NOT NULL,
    quantity_delta INTEGER NOT NULL,
    reason TEXT NOT NULL CHECK (length(reason) BETWEEN 1 AND 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE INDEX inventory_movements_product_created ON inventory_movements(product_id, created_at DESC);
)sql";

// Sales, customer debts and open orders. debtors lacks note, sales lines
// lack unit_cost and the debt ledger knows three types (all extended later).
constexpr std::string_view migration_2 = R"sql(
ALTER TABLE inventory_movements RENAME TO inventory_movements_v1;

CREATE TABLE inventory_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    movement_type TEXT NOT NULL CHECK (movement_type IN ('initial', 'adjustment', 'sale', 'return', 'purchase')),
    quantity_before INTEGER NOT NULL,
    quantity_after INTEGER NOT NULL,
    quantity_delta INTEGER NOT NULL,
    reason TEXT NOT NULL CHECK (length(reason) BETWEEN 1 AND 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

INSERT INTO inventory_movements (id, product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason, created_at)
SELECT id, product_id, movement_type, quantity_before, quantity_after, quantity_delta, reason, created_at FROM inventory_movements_v1;

DROP TABLE inventory_movements_v1;

CREATE INDEX inventory_movements_product_created ON inventory_movements(product_id, created_at DESC);

CREATE TABLE debtors (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 200),
    normalized_name TEXT NOT NULL,
    phone TEXT NOT NULL DEFAULT '' CHECK (length(phone) <= 30),
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0 AND balance <= 1000000000000000),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE UNIQUE INDEX debtors_identity_unique ON debtors(normalized_name, phone);

CREATE TABLE sales_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE CHECK (length(code) BETWEEN 1 AND 32),
    customer_name TEXT NOT NULL DEFAULT '' CHECK (length(customer_name) <= 200),
    customer_phone TEXT NOT NULL DEFAULT '' CHECK (length(customer_phone) <= 30),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    subtotal INTEGER NOT NULL CHECK (subtotal > 0 AND subtotal <= 1000000000000000),
    total INTEGER NOT NULL CHECK (total > 0 AND total <= 1000000000000000),
    payment_method TEXT NOT NULL CHECK (payment_method IN ('cash', 'transfer', 'debt')),
    status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('completed', 'partial_return', 'returned')),
    debtor_id INTEGER NULL REFERENCES debtors(id) ON DELETE RESTRICT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX sales_orders_created ON sales_orders(created_at DESC);
CREATE INDEX sales_orders_customer ON sales_orders(customer_name);

CREATE TABLE sales_order_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_order_id INTEGER NOT NULL REFERENCES sales_orders(id) ON DELETE RESTRICT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    product_name TEXT NOT NULL CHECK (length(product_name) BETWEEN 1 AND 200),
    product_code TEXT NOT NULL CHECK (length(product_code) BETWEEN 1 AND 32),
    unit_name TEXT NOT NULL CHECK (length(unit_name) BETWEEN 1 AND 50),
    quantity INTEGER NOT NULL CHECK (quantity > 0 AND quantity <= 1000000000),
    unit_price INTEGER NOT NULL CHECK (unit_price > 0 AND unit_price <= 1000000000000),
    line_total INTEGER NOT NULL CHECK (line_total > 0 AND line_total <= 1000000000000000),
    returned_quantity INTEGER NOT NULL DEFAULT 0 CHECK (returned_quantity >= 0 AND returned_quantity <= quantity)
);

CREATE INDEX sales_order_items_order ON sales_order_items(sale_order_id);

CREATE TABLE sales_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_order_id INTEGER NOT NULL UNIQUE REFERENCES sales_orders(id) ON DELETE RESTRICT,
    method TEXT NOT NULL CHECK (method IN ('cash', 'transfer', 'debt')),
    amount INTEGER NOT NULL CHECK (amount > 0),
    cash_received INTEGER NOT NULL DEFAULT 0 CHECK (cash_received >= 0),
    change_due INTEGER NOT NULL DEFAULT 0 CHECK (change_due >= 0),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE TABLE debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    debtor_id INTEGER NOT NULL REFERENCES debtors(id) ON DELETE RESTRICT,
    sale_order_id INTEGER NULL REFERENCES sales_orders(id) ON DELETE RESTRICT,
    sale_return_id INTEGER NULL,
    transaction_type TEXT NOT NULL CHECK (transaction_type IN ('sale', 'return', 'payment')),
    amount INTEGER NOT NULL CHECK (amount > 0),
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX debt_transactions_debtor_created ON debt_transactions(debtor_id, created_at DESC);

CREATE TABLE sales_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_order_id INTEGER NOT NULL REFERENCES sales_orders(id) ON DELETE RESTRICT,
    total_amount INTEGER NOT NULL CHECK (total_amount > 0),
    note TEXT NOT NULL CHECK (length(note) BETWEEN 1 AND 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX sales_returns_order_created ON sales_returns(sale_order_id, created_at DESC);

CREATE TABLE sales_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_return_id INTEGER NOT NULL REFERENCES sales_returns(id) ON DELETE RESTRICT,
    sale_order_item_id INTEGER NOT NULL REFERENCES sales_order_items(id) ON DELETE RESTRICT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    quantity INTEGER NOT NULL CHECK (quantity > 0),
    unit_price INTEGER NOT NULL CHECK (unit_price > 0),
    line_total INTEGER NOT NULL CHECK (line_total > 0)
);

CREATE TABLE sale_drafts (
    id TEXT PRIMARY KEY NOT NULL CHECK (length(id) BETWEEN 1 AND 64),
    label TEXT NOT NULL CHECK (length(label) BETWEEN 1 AND 50),
    customer_name TEXT NOT NULL DEFAULT '' CHECK (length(customer_name) <= 200),
    customer_phone TEXT NOT NULL DEFAULT '' CHECK (length(customer_phone) <= 30),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    payment_method TEXT NOT NULL DEFAULT 'cash' CHECK (payment_method IN ('cash', 'transfer', 'debt')),
    cash_received INTEGER NOT NULL DEFAULT 0 CHECK (cash_received >= 0),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE TABLE sale_draft_items (
    draft_id TEXT NOT NULL REFERENCES sale_drafts(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    quantity INTEGER NOT NULL CHECK (quantity > 0 AND quantity <= 1000000000),
    unit_price INTEGER NOT NULL CHECK (unit_price > 0 AND unit_price <= 1000000000000),
    PRIMARY KEY (draft_id, product_id)
);
)sql";

// Purchases and supplier debts. supplier_accounts lacks phone and note,
// and the supplier ledger knows two types (both extended by 4).
constexpr std::string_view migration_3 = R"sql(
CREATE TABLE supplier_accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 200),
    normalized_name TEXT NOT NULL UNIQUE,
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0 AND balance <= 1000000000000000),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE TABLE purchase_receipts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE CHECK (length(code) BETWEEN 1 AND 32),
    purchase_date TEXT NOT NULL CHECK (length(purchase_date) = 10),
    supplier_name TEXT NOT NULL DEFAULT '' CHECK (length(supplier_name) <= 200),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    total INTEGER NOT NULL CHECK (total > 0 AND total <= 1000000000000000),
    payment_status TEXT NOT NULL CHECK (payment_status IN ('paid', 'unpaid')),
    supplier_account_id INTEGER NULL REFERENCES supplier_accounts(id) ON DELETE RESTRICT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX purchase_receipts_date_created ON purchase_receipts(purchase_date DESC, created_at DESC);
CREATE INDEX purchase_receipts_supplier ON purchase_receipts(supplier_name);

CREATE TABLE purchase_receipt_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_receipt_id INTEGER NOT NULL REFERENCES purchase_receipts(id) ON DELETE RESTRICT,
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE RESTRICT,
    product_name TEXT NOT NULL CHECK (length(product_name) BETWEEN 1 AND 200),
    product_code TEXT NOT NULL CHECK (length(product_code) BETWEEN 1 AND 32),
    unit_name TEXT NOT NULL CHECK (length(unit_name) BETWEEN 1 AND 50),
    quantity INTEGER NOT NULL CHECK (quantity > 0 AND quantity <= 1000000000),
    unit_cost INTEGER NOT NULL CHECK (unit_cost > 0 AND unit_cost <= 1000000000000),
    line_total INTEGER NOT NULL CHECK (line_total > 0 AND line_total <= 1000000000000000),
    UNIQUE (purchase_receipt_id, product_id)
);

CREATE INDEX purchase_receipt_items_receipt ON purchase_receipt_items(purchase_receipt_id);

CREATE TABLE supplier_debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    supplier_account_id INTEGER NOT NULL REFERENCES supplier_accounts(id) ON DELETE RESTRICT,
    purchase_receipt_id INTEGER NULL UNIQUE REFERENCES purchase_receipts(id) ON DELETE RESTRICT,
    transaction_type TEXT NOT NULL CHECK (transaction_type IN ('purchase', 'payment')),
    amount INTEGER NOT NULL CHECK (amount > 0),
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX supplier_debt_transactions_account_created ON supplier_debt_transactions(supplier_account_id, created_at DESC);
)sql";

// Notes, phones and manual debt entries: both ledgers are rebuilt with the
// wider type lists and an index that breaks time ties by id.
constexpr std::string_view migration_4 = R"sql(
ALTER TABLE debtors ADD COLUMN note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500);
ALTER TABLE supplier_accounts ADD COLUMN phone TEXT NOT NULL DEFAULT '' CHECK (length(phone) <= 30);
ALTER TABLE supplier_accounts ADD COLUMN note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500);

ALTER TABLE debt_transactions RENAME TO debt_transactions_v3;

CREATE TABLE debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    debtor_id INTEGER NOT NULL REFERENCES debtors(id) ON DELETE RESTRICT,
    sale_order_id INTEGER NULL REFERENCES sales_orders(id) ON DELETE RESTRICT,
    sale_return_id INTEGER NULL,
    transaction_type TEXT NOT NULL CHECK (transaction_type IN ('sale', 'return', 'payment', 'manual_debt', 'adjustment_increase', 'adjustment_decrease')),
    amount INTEGER NOT NULL CHECK (amount > 0),
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

INSERT INTO debt_transactions (id, debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after, note, created_at)
SELECT id, debtor_id, sale_order_id, sale_return_id, transaction_type, amount, balance_after, note, created_at FROM debt_transactions_v3;

DROP TABLE debt_transactions_v3;

CREATE INDEX debt_transactions_debtor_created ON debt_transactions(debtor_id, created_at DESC, id DESC);

ALTER TABLE supplier_debt_transactions RENAME TO supplier_debt_transactions_v3;

CREATE TABLE supplier_debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    supplier_account_id INTEGER NOT NULL REFERENCES supplier_accounts(id) ON DELETE RESTRICT,
    purchase_receipt_id INTEGER NULL UNIQUE REFERENCES purchase_receipts(id) ON DELETE RESTRICT,
    transaction_type TEXT NOT NULL CHECK (transaction_type IN ('purchase', 'payment', 'manual_debt', 'adjustment_increase', 'adjustment_decrease')),
    amount INTEGER NOT NULL CHECK (amount > 0),
    balance_after INTEGER NOT NULL CHECK (balance_after >= 0),
    note TEXT NOT NULL DEFAULT '' CHECK (length(note) <= 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

INSERT INTO supplier_debt_transactions (id, supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after, note, created_at)
SELECT id, supplier_account_id, purchase_receipt_id, transaction_type, amount, balance_after, note, created_at FROM supplier_debt_transactions_v3;

DROP TABLE supplier_debt_transactions_v3;

CREATE INDEX supplier_debt_transactions_account_created ON supplier_debt_transactions(supplier_account_id, created_at DESC, id DESC);
)sql";

// Expenses and backup history; backup_history knows three operations
// ('before_update' comes with 9).
constexpr std::string_view migration_5 = R"sql(
CREATE TABLE expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    amount INTEGER NOT NULL CHECK (amount > 0 AND amount <= 1000000000000000),
    category TEXT NOT NULL CHECK (category IN ('purchase', 'utilities', 'shipping', 'rent', 'other')),
    description TEXT NOT NULL CHECK (length(description) BETWEEN 1 AND 500),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX expenses_created ON expenses(created_at DESC, id DESC);

CREATE TABLE backup_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    file_name TEXT NOT NULL CHECK (length(file_name) BETWEEN 1 AND 255),
    location TEXT NOT NULL CHECK (length(location) BETWEEN 1 AND 1000),
    status TEXT NOT NULL CHECK (status IN ('success', 'failed')),
    operation TEXT NOT NULL DEFAULT 'backup' CHECK (operation IN ('backup', 'safety_backup', 'restore')),
    error_message TEXT NOT NULL DEFAULT '' CHECK (length(error_message) <= 1000),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX backup_history_created ON backup_history(created_at DESC, id DESC);
)sql";

// Cost of sold lines. Older lines get the product's cost at upgrade time:
// the cost at sale time was never recorded.
constexpr std::string_view migration_6 = R"sql(
ALTER TABLE sales_order_items ADD COLUMN unit_cost INTEGER NOT NULL DEFAULT 0 CHECK (unit_cost BETWEEN 0 AND 1000000000000);

UPDATE sales_order_items
SET unit_cost = COALESCE((SELECT products.latest_cost FROM products WHERE products.id = sales_order_items.product_id), 0);
)sql";

// Settings live in one row. CHECK (id = 1) together with the primary key refuses a second row, and
// the INSERT at the end creates that row from the column defaults, so code that runs after this
// script can read and UPDATE id 1 without first asking whether it exists. Each default has to pass
// its own CHECK or that INSERT fails: store_name needs at least one character, so it starts with a
// real name where the other texts start empty. paper_size is text, '58' or '80', not a number.
// With no QR picture, qr_image is NULL and qr_image_mime_type is ''.
constexpr std::string_view migration_7 = R"sql(
CREATE TABLE app_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    store_name TEXT NOT NULL DEFAULT 'Cửa hàng ABC' CHECK (length(store_name) BETWEEN 1 AND 200),
    store_phone TEXT NOT NULL DEFAULT '' CHECK (length(store_phone) <= 30),
    store_address TEXT NOT NULL DEFAULT '' CHECK (length(store_address) <= 500),
    printer_name TEXT NOT NULL DEFAULT '' CHECK (length(printer_name) <= 200),
    paper_size TEXT NOT NULL DEFAULT '80' CHECK (paper_size IN ('58', '80')),
    bank_name TEXT NOT NULL DEFAULT '' CHECK (length(bank_name) <= 200),
    account_number TEXT NOT NULL DEFAULT '' CHECK (length(account_number) <= 50),
    account_holder TEXT NOT NULL DEFAULT '' CHECK (length(account_holder) <= 200),
    qr_image_mime_type TEXT NOT NULL DEFAULT '' CHECK (qr_image_mime_type IN ('', 'image/jpeg', 'image/png', 'image/webp')),
    qr_image BLOB NULL,
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

INSERT INTO app_settings(id) VALUES (1);
)sql";

// Conversion units. The legacy single conversion unit of a product becomes
// its first conversion-unit row; a price that would pass the cap is capped
// (the division test avoids the overflow of the product itself).
constexpr std::string_view migration_8 = R"sql(
CREATE TABLE product_conversion_units (
    product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE,
    position INTEGER NOT NULL CHECK (position BETWEEN 0 AND 1),
    unit_name TEXT NOT NULL CHECK (length(unit_name) BETWEEN 1 AND 50),
    conversion_factor INTEGER NOT NULL CHECK (conversion_factor > 0 AND conversion_factor <= 1000000),
    sale_price INTEGER NOT NULL CHECK (sale_price > 0 AND sale_price <= 1000000000000),
    PRIMARY KEY (product_id, position)
);

INSERT INTO product_conversion_units (product_id, position, unit_name, conversion_factor, sale_price)
SELECT id, 0, conversion_unit, conversion_factor,
       CASE WHEN sale_price <= 1000000000000 / conversion_factor THEN sale_price * conversion_factor
            ELSE 1000000000000 END
FROM products
WHERE conversion_unit IS NOT NULL AND conversion_factor IS NOT NULL
ORDER BY id;
)sql";

// Update history: backup_history is rebuilt to allow 'before_update'.
constexpr std::string_view migration_9 = R"sql(
ALTER TABLE backup_history RENAME TO backup_history_v8;

DROP INDEX IF EXISTS backup_history_created;

CREATE TABLE backup_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    file_name TEXT NOT NULL CHECK (length(file_name) BETWEEN 1 AND 255),
    location TEXT NOT NULL CHECK (length(location) BETWEEN 1 AND 1000),
    status TEXT NOT NULL CHECK (status IN ('success', 'failed')),
    operation TEXT NOT NULL DEFAULT 'backup' CHECK (operation IN ('backup', 'safety_backup', 'before_update', 'restore')),
    error_message TEXT NOT NULL DEFAULT '' CHECK (length(error_message) <= 1000),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

INSERT INTO backup_history (id, file_name, location, status, operation, error_message, created_at)
SELECT id, file_name, location, status, operation, error_message, created_at FROM backup_history_v8;

DROP TABLE backup_history_v8;

CREATE INDEX backup_history_created ON backup_history(created_at DESC, id DESC);

CREATE TABLE software_update_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_version TEXT NOT NULL CHECK (length(source_version) BETWEEN 1 AND 64),
    target_version TEXT NOT NULL CHECK (length(target_version) BETWEEN 1 AND 64),
    status TEXT NOT NULL CHECK (status IN ('successful', 'failed')),
    backup_file TEXT NOT NULL DEFAULT '' CHECK (length(backup_file) <= 1000),
    error_message TEXT NOT NULL DEFAULT '' CHECK (length(error_message) <= 1000),
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime'))
);

CREATE INDEX software_update_history_created ON software_update_history(created_at DESC, id DESC);
)sql";

}

// The position is the version: index 0 holds migration 1, index 8 migration 9. The order is fixed
// because scripts build on earlier ones: 2 rebuilds a table of 1, 4 rebuilds ledgers of 2 and 3, 6
// fills unit_cost from products, 8 copies conversion units out of products and 9 rebuilds a table
// of 5. A new script goes at the end, with current_schema_version raised by one. Too many entries
// do not compile, but too few do, and leave empty scripts at the end. The views point at string
// literals, so they stay valid for the whole run.
std::array<std::string_view, current_schema_version> const migration_scripts = {
    migration_1, migration_2, migration_3, migration_4, migration_5,
    migration_6, migration_7, migration_8, migration_9,
};
