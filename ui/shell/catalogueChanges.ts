// A page-wide count of the calls that may have changed the products or their
// stock. A page that keeps the catalogue between visits loads it again only
// when the count has moved since it loaded.
import type { CommandName } from "./commandTypes";

/** Every command after which a product, its price, status or stock may differ. */
export const CATALOGUE_WRITES: ReadonlySet<CommandName> = new Set<CommandName>([
  "product_create",
  "product_update",
  "product_adjust_stock",
  "products_set_status",
  "sale_checkout",
  "sale_return",
  "purchase_create",
  "backup_restore",
]);

let changes = 0;

export function catalogueChangeCount(): number {
  return changes;
}

/**
 * Called when a call has ended, in success or failure alike: a failure
 * whose reply was lost may still have written.
 */
export function noteCallEnded(name: CommandName): void {
  if (CATALOGUE_WRITES.has(name)) changes++;
}
