// The counter's records and the catalogue form, read back from the database:
// a line priced before the catalogue's price went up, an undone close of an
// open order, the transfer QR and the printed address, the order a return
// was made for, the product form under a scanner's Enter and opened from a
// scrolled list, and the shell's toast beside the pages' buttons. Real X keys
// (xdotool) wherever a key or the focus is what is tested.
// One chained scenario on one program: each test goes on from the open
// orders, sales and page the ones before left.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { resizeView, waitForToast } from "./harness.mjs";
import { pngPicture } from "./pictures.mjs";
import {
  SIZES, activeText, atBothSizes, blur, count, coveredByToast, freshDataHome, mainWider, nextPrint, pdfPages, pdfText, printedFiles, productInput, productsProblems,
  query, removeFolder, renderPdf, startSales, text, texts, velmCmd, waitFor, waitForFocus, waitForText,
} from "./support.mjs";
import { MODAL_DIALOG as DIALOG, closeDialogs, xkey, xscan, xtype } from "./xkeys.mjs";

const ORANGE = "8930004400333";
const DRAFT_ID = "6f1c9a52-3c1e-4d7a-9a59-0d3f1b2c4e5a";
const ADDRESS = ["12 Lê Lợi", "Phường Bến Nghé, Quận 1"];

describe("the counter's records and the catalogue form", () => {
  let app;
  let dataHome;
  let orange;
  const sold = [];

  before(async () => {
    const seeded = freshDataHome("velm-counter-catalogue-", [
      ["product_create", productInput("Nước cam ép", { barcode: ORANGE, price: 19000, stock: 40 })],
      ["settings_store_update", { input: { storeName: "Tạp hóa Minh Anh", storePhone: "0903 111 222", storeAddress: ADDRESS.join("\n") } }],
      ["settings_qr_update", { input: {
        bankName: "Ngân hàng Thương mại Cổ phần Thử", accountNumber: "0123456789012", accountHolder: "CỬA HÀNG TẠP HÓA THỬ NGHIỆM",
        qrImageMimeType: "image/png", qrImageBytes: [...pngPicture(240, 240)], removeImage: false,
      } }],
    ]);
    dataHome = seeded.dataHome;
    orange = seeded.answers[0];
    const line = (quantity) => ({ productId: orange.id, quantity, unitPrice: 19000 });
    for (const quantity of [2, 3]) {
      const [order] = velmCmd(dataHome, [["sale_checkout", { input: { draftId: null, customerName: "", customerPhone: "", note: "",
        paymentMethod: "cash", cashReceived: 19000 * quantity, items: [line(quantity)] } }]]);
      sold.push(order);
    }
    // An open order holding the orange at 19.000 đ, then the catalogue's price raised to 21.000 đ.
    velmCmd(dataHome, [
      ["sale_draft_save", { input: { id: DRAFT_ID, label: "Đơn 01", customerName: "", customerPhone: "", note: "", paymentMethod: "cash",
        cashReceived: 0, items: [line(1)] } }],
      ["product_update", { input: { id: orange.id, product: { name: "Nước cam ép", barcode: ORANGE, salePrice: 21000, latestCost: 0,
        stock: 40, unit: "Gói", lowStock: 0, status: "active", conversionUnits: [] }, retainedImageIds: [], newImages: [], coverImageIndex: 0 } }],
    ]);
    app = await startSales({ dataHome });
  });
  afterEach(() => closeDialogs(app));
  after(async () => {
    await app?.stop();
    removeFolder(dataHome);
  });

  const storedPrice = () => query(dataHome, `SELECT unit_price FROM sale_draft_items WHERE draft_id = '${DRAFT_ID}'`)[0]?.unit_price;
  const priceField = () => `sale-price-${orange.id}`;
  const shownPrice = () => app.driver.executeScript("return document.getElementById(arguments[0])?.value", priceField());

  describe("a line priced before the catalogue's price went up", () => {
    test("leaving its price field unchanged asks nothing and keeps 19.000 đ", async () => {
      await blur(app);
      xkey(app, "F5");
      await waitForFocus(app, priceField());
      xkey(app, "Tab");
      await new Promise((r) => setTimeout(r, 600));
      assert.equal(await count(app, DIALOG), 0, "a confirmation for a price nobody changed");
      assert.equal(await shownPrice(), "19.000");
      assert.equal(storedPrice(), 19000);
    });

    for (const [name, answer] of [["Giữ giá cũ", "Return"], ["Esc", "Escape"]]) {
      test(`after an edit to 25.000 đ, ${name} puts back 19.000 đ, the price it had`, async () => {
        await blur(app);
        xkey(app, "F5");
        await waitForFocus(app, priceField());
        await waitFor(() => app.driver.executeScript("const f = document.activeElement; return f.selectionEnd - f.selectionStart === f.value.length"), 3000, "the price selected");
        xtype(app, "25000");
        await waitFor(async () => (await shownPrice()) === "25.000", 3000, "25.000 typed");
        xkey(app, "Tab");
        await waitForText(app, "#sales-price-confirm .sales-confirm-text", "Nước cam ép sẽ được bán với giá 25.000 đ thay vì 19.000 đ trong đơn này.");
        await waitFor(async () => (await activeText(app)) === "Giữ giá cũ", 3000, "Giữ giá cũ focused");
        xkey(app, answer);
        await waitFor(async () => (await count(app, DIALOG)) === 0, 3000, "the confirmation closed");
        assert.equal(await shownPrice(), "19.000");
        await waitFor(() => storedPrice() === 19000, 3000, () => `19.000 stored, not ${storedPrice()}`);
      });
    }
  });

  test("closing the first open order and undoing it keeps its place when the counter shows again", async () => {
    xkey(app, "ctrl+n");
    await waitFor(async () => (await count(app, ".sales-tab")) === 2, 3000, "two open orders");
    await waitFor(() => query(dataHome, "SELECT COUNT(*) AS n FROM sale_drafts")[0].n === 2, 3000, "both stored");
    const createdBefore = query(dataHome, `SELECT created_at FROM sale_drafts WHERE id = '${DRAFT_ID}'`)[0].created_at;
    xkey(app, "ctrl+Tab");
    await waitForText(app, ".sales-tab.active .sales-tab-label", "Đơn 01");
    xkey(app, "ctrl+w");
    await waitForText(app, "#sales-close-order-title", "Hủy Đơn 01?");
    xkey(app, "Return");
    await waitForToast(app, "Đã hủy đơn đang chọn.");
    // The counter gives its search field the focus a frame after the dialog: a blur before that leaves Ctrl+Z in the field.
    await waitForFocus(app, "sales-product-search");
    await blur(app);
    xkey(app, "ctrl+z");
    await waitForToast(app, "Đã hoàn tác thay đổi gần nhất của đơn.");
    assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01", "Đơn 02"]);
    await waitFor(() => query(dataHome, "SELECT COUNT(*) AS n FROM sale_drafts")[0].n === 2, 3000, "the order stored again");
    xkey(app, "ctrl+2");
    await waitForText(app, ".page-heading h1", "Hàng hóa");
    xkey(app, "ctrl+1");
    await waitFor(async () => (await count(app, ".sales-tab")) === 2, 5000, "the counter again");
    assert.deepEqual(await texts(app, ".sales-tab-label"), ["Đơn 01", "Đơn 02"]);
    assert.equal(await text(app, ".sales-tab.active .sales-tab-label"), "Đơn 01");
    await waitFor(async () => (await shownPrice()) === "19.000", 3000, "the first order's line in the first tab");
    assert.deepEqual(query(dataHome, "SELECT id, created_at FROM sale_drafts ORDER BY created_at, id")[0], { id: DRAFT_ID, created_at: createdBefore });
  });

  test("the transfer QR in the checkout panel is large enough to scan from a phone", async () => {
    await app.driver.findElement(app.By.xpath("//button[contains(@class, 'checkout-method')][contains(., 'Chuyển khoản')]")).click();
    await waitForText(app, "#sales-payment-review-title", "Thanh toán chuyển khoản");
    xkey(app, "Escape");
    await waitFor(async () => (await count(app, DIALOG)) === 0, 3000, "the review closed");
    const faults = () => app.driver.executeScript(`
      const out = [];
      const qr = document.querySelector(".checkout-transfer img")?.getBoundingClientRect();
      if (!qr || qr.width < 160 || qr.height < 160) out.push("QR " + (qr ? qr.width + "x" + qr.height : "missing"));
      for (const el of document.querySelectorAll(".checkout-panel button, .checkout-panel input, .checkout-panel textarea, .checkout-transfer *")) {
        const r = el.getBoundingClientRect();
        if (r.width > 0 && (r.right > window.innerWidth + 0.5 || r.bottom > window.innerHeight + 0.5)) out.push("outside: " + el.textContent.trim());
      }
      const panel = document.querySelector(".checkout-panel");
      for (const el of panel.querySelectorAll(".checkout-transfer, .checkout-footer button")) {
        const r = el.getBoundingClientRect(), p = panel.getBoundingClientRect();
        if (r.bottom > p.bottom + 0.5) out.push("cut by the panel: " + el.className);
      }
      if (document.documentElement.scrollWidth > window.innerWidth) out.push("page wider than the window");
      return out;`);
    await atBothSizes(app, "counter-catalogue-transfer-qr", { check: faults });
  });

  test("the receipt prints the store address on the two lines it was stored on", async () => {
    await blur(app);
    xkey(app, "F3");
    await waitForText(app, ".sales-history-detail h3", sold[1].code);
    const prints = printedFiles(dataHome).length;
    xkey(app, "ctrl+p");
    const file = await nextPrint(app, dataHome, prints);
    renderPdf(file, "counter-catalogue-receipt-address");
    assert.equal(pdfPages(file).pages, 1);
    const words = pdfText(file);
    const lines = words.split("\n").map((l) => l.trim()).filter(Boolean);
    const at = lines.indexOf(ADDRESS[0]);
    assert.ok(at > 0, `no line "${ADDRESS[0]}" in:\n${words}`);
    assert.equal(lines[at + 1], ADDRESS[1], words);
  });

  test("after a return the returned order stays selected and ringed: Ctrl+P prints it and F6 opens it", async () => {
    const [newer, older] = [sold[1], sold[0]];
    if ((await count(app, ".sales-history")) === 0) {
      await blur(app);
      xkey(app, "F3");
    }
    await waitForText(app, ".sales-history-detail h3", newer.code);
    await app.driver.executeScript("document.querySelector('.sales-history-table tr.is-selected').focus()");
    xkey(app, "Down");
    await waitForText(app, ".sales-history-detail h3", older.code);
    xkey(app, "F6");
    await waitForText(app, ".sales-dialog h2", `Trả hàng · ${older.code}`);
    const quantity = await app.driver.findElement(app.By.css(".sales-dialog .numeric-input input"));
    await quantity.click();
    xtype(app, "1");
    await app.driver.findElement(app.By.css(".sales-dialog textarea")).click();
    xtype(app, "Khach doi y");
    await app.driver.findElement(app.By.css(".sales-return-submit")).click();
    await waitForToast(app, `Đã ghi nhận trả hàng cho ${older.code}.`);
    assert.deepEqual(query(dataHome, "SELECT r.sale_order_id AS id, i.quantity FROM sales_returns r JOIN sales_return_items i ON i.sale_return_id = r.id"),
      [{ id: older.id, quantity: 1 }]);
    await waitForText(app, ".sales-history-detail .sales-status", "Đã trả một phần");
    assert.equal(await text(app, ".sales-history-detail h3"), older.code);
    await waitFor(async () => (await activeText(app)).startsWith(`Đơn ${older.code},`), 3000, async () => `the ring on ${older.code}`);
    assert.match(await text(app, ".sales-history-table tr.is-selected"), new RegExp(older.code));
    await atBothSizes(app, "counter-catalogue-after-return", { check: mainWider });
    const prints = printedFiles(dataHome).length;
    xkey(app, "ctrl+p");
    const words = pdfText(await nextPrint(app, dataHome, prints));
    assert.match(words, new RegExp(older.code));
    assert.doesNotMatch(words, new RegExp(newer.code));
    xkey(app, "F6");
    await waitForText(app, ".sales-dialog h2", `Trả hàng · ${older.code}`);
  });

  describe("the product form", () => {
    before(async () => {
      xkey(app, "Escape", "Escape");
      xkey(app, "ctrl+2");
      await waitFor(async () => (await count(app, ".product-card")) > 0, 10000, "the product cards");
    });

    test("a scanner's Enter in Mã vạch saves nothing; Ctrl+S saves the product", async () => {
      const code = "8930004400999";
      const products = () => query(dataHome, "SELECT name, barcode, sale_price AS price FROM products WHERE name = 'Nuoc dua'");
      await blur(app);
      xkey(app, "ctrl+n");
      await waitForFocus(app, "product-name-input");
      xtype(app, "Nuoc dua");
      await waitFor(() => app.driver.executeScript("return document.getElementById('product-name-input').value === 'Nuoc dua'"), 3000, "the name typed");
      await app.driver.executeScript("document.getElementById('product-sale-price').focus()");
      xtype(app, "12000");
      await waitFor(() => app.driver.executeScript("return document.getElementById('product-sale-price').value === '12.000'"), 3000, "the price typed");
      xkey(app, "Return");
      await new Promise((r) => setTimeout(r, 500));
      assert.deepEqual(products(), [], "Enter in the price saved the product");
      // The keys queue behind a busy page: wait until the field has had the
      // whole code and its Enter, then give a save the time it would take.
      await app.driver.executeScript(`const field = document.getElementById('product-barcode');
        window.__barcodeEnter = false;
        field.addEventListener('keydown', (event) => { if (event.key === 'Enter') window.__barcodeEnter = true; }, { capture: true });
        field.focus();`);
      xscan(app, code, 8);
      await waitFor(
        () => app.driver.executeScript("return window.__barcodeEnter && document.getElementById('product-barcode').value === arguments[0]", code),
        10000,
        "the scanned code and its Enter in Mã vạch",
      );
      await new Promise((r) => setTimeout(r, 800));
      assert.equal(await text(app, ".product-form__heading h2"), "Thêm hàng hóa");
      assert.deepEqual(products(), [], "the scanner's Enter saved the half-filled product");
      assert.equal(await app.driver.executeScript("return document.getElementById('product-barcode').value"), code);
      xkey(app, "ctrl+s");
      await waitForToast(app, "Đã thêm Nuoc dua.");
      assert.deepEqual(products(), [{ name: "Nuoc dua", barcode: code, price: 12000 }]);
    });

    test("the edit form opened from a scrolled list opens at its heading", async () => {
      await resizeView(app, ...SIZES[1]);
      try {
        await app.driver.executeScript("const w = document.querySelector('main.workspace'); w.scrollTop = w.scrollHeight;");
        assert.ok(await app.driver.executeScript("return document.querySelector('main.workspace').scrollTop > 0"), "the list does not scroll");
        const edit = await app.driver.executeScript("return [...document.querySelectorAll('.product-card button')].filter((b) => /Sửa/.test(b.textContent)).at(-1)");
        await edit.click();
        await waitForFocus(app, "product-name-input");
        const place = await app.driver.executeScript(`const main = document.querySelector('main.workspace');
          const heading = document.querySelector('.product-form__heading').getBoundingClientRect();
          return { scrollTop: main.scrollTop, headingTop: Math.round(heading.top - main.getBoundingClientRect().top) }`);
        assert.deepEqual(place, { scrollTop: 0, headingTop: place.headingTop });
        assert.ok(place.headingTop >= 0, `the heading ${place.headingTop} px above the page area`);
      } finally {
        await resizeView(app, ...SIZES[0]);
      }
      await atBothSizes(app, "counter-catalogue-edit-form", { check: productsProblems });
      xkey(app, "Escape");
      await waitFor(async () => (await count(app, ".product-card")) > 0, 5000, "the list again");
    });

    test("the backup toast stays clear of the cards' buttons", async () => {
      await blur(app);
      xkey(app, "ctrl+shift+b");
      await waitForToast(app, /^Sao lưu thành công lúc/);
      const covered = coveredByToast(".products-page button, .products-page input, .products-page select");
      await atBothSizes(app, "counter-catalogue-backup-toast", { check: covered });
    });
  });
});
