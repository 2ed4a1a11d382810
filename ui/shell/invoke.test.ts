import { afterEach, describe, expect, it } from "vitest";
import { FALLBACK_ERROR_MESSAGE, encodeArguments, errorMessageOf, fromBase64, invokeCommand, isDesktopShell, readEnvelope, toBase64 } from "./invoke";
import type { AppSettings, Product } from "./records";

describe("errorMessageOf", () => {
  it.each<[string, unknown, string]>([
    ["error object", { code: "VALIDATION_ERROR", message: "Tên đơn vị không được để trống." }, "Tên đơn vị không được để trống."],
    ["object message kept as is, blanks too", { message: "  " }, "  "],
    ["refusal text kept untrimmed", "  Command x not allowed by ACL ", "  Command x not allowed by ACL "],
    ["blank text", "   ", FALLBACK_ERROR_MESSAGE],
    ["object without a text message", { message: 42 }, FALLBACK_ERROR_MESSAGE],
    ["object without message", { code: "X" }, FALLBACK_ERROR_MESSAGE],
    ["nothing", undefined, FALLBACK_ERROR_MESSAGE],
    ["null", null, FALLBACK_ERROR_MESSAGE],
    ["an Error", new Error("boom"), "boom"],
  ])("%s", (_label, failure, text) => {
    expect(errorMessageOf(failure)).toBe(text);
  });
});

describe("invokeCommand", () => {
  const host = window as unknown as { webkit?: unknown };
  afterEach(() => {
    delete host.webkit;
  });

  type Message = { name: string; args: string; bytes: string[] };
  function installBridge(reply: (message: Message) => unknown) {
    const sent: Message[] = [];
    host.webkit = {
      messageHandlers: {
        velm: {
          postMessage: (message: Message) => {
            sent.push(message);
            // The program answers with the envelope's JSON text, byte arrays beside it or not.
            const envelope = reply(message);
            return Promise.resolve(envelope === undefined || typeof envelope === "string" || "text" in (envelope as object) ? envelope : JSON.stringify(envelope));
          },
        },
      },
    };
    return sent;
  }

  it("sends the name and the exact argument text, resolves with the value", async () => {
    const sent = installBridge(() => ({ ok: true, value: ["Cái", "Hộp"] }));
    expect(isDesktopShell()).toBe(true);
    const args = { name: "Hộp", b: 1 }; // a key the command does not read still travels
    await expect(invokeCommand("unit_create", args)).resolves.toEqual(["Cái", "Hộp"]);
    expect(sent).toEqual([{ name: "unit_create", args: '{"name":"Hộp","b":1}', bytes: [] }]);
  });

  it("sends pictures beside the text and gets them back the same way", async () => {
    // As the program does: a mark in the text for each array, the arrays' base64 beside it.
    const sent = installBridge(({ bytes }) => ({
      text: JSON.stringify({ ok: true, value: { mimeType: "image/png", bytes: "\udc000" } }),
      bytes: [bytes[1]],
    }));
    const front = new Uint8Array([255, 216, 255]);
    const back = new Uint8Array([137, 80, 78, 71]);
    const images = [front, back].map((bytes) => ({ originalName: "a", mimeType: "image/png", bytes }));
    const read = await invokeCommand("product_create", { input: { product: {} as never, images, coverImageIndex: 1 } } as never);
    expect(sent[0].args).toBe(
      '{"input":{"product":{},"images":[{"originalName":"a","mimeType":"image/png","bytes":"\\udc000"},' +
        '{"originalName":"a","mimeType":"image/png","bytes":"\\udc001"}],"coverImageIndex":1}}',
    );
    expect(sent[0].bytes).toEqual(["/9j/", "iVBORw=="]);
    expect((read as unknown as { bytes: unknown }).bytes).toEqual(back);
  });

  it.each<[string, unknown, unknown]>([
    ["error object", { ok: false, error: { code: "NOT_FOUND", message: "Không tìm thấy." } }, { code: "NOT_FOUND", message: "Không tìm thấy." }],
    ["refusal text", { ok: false, error: "Command shell.window.close not allowed by ACL" }, "Command shell.window.close not allowed by ACL"],
    ["dropped reply", undefined, undefined],
    ["a reply that is not JSON", "{ok:", undefined],
  ])("rejects with what the program answered: %s", async (_label, envelope, failure) => {
    installBridge(() => envelope);
    await expect(invokeCommand("settings_get")).rejects.toEqual(failure);
  });

  it("outside the program's window rejects with a text", async () => {
    expect(isDesktopShell()).toBe(false);
    const failure = await invokeCommand("settings_get").catch((e: unknown) => e);
    expect(typeof failure).toBe("string");
  });
});

describe("byte arrays beside the text", () => {
  const a = new Uint8Array([1, 2, 3]);
  const b = new Uint8Array(0);

  it.each<[string, object, string, string[]]>([
    ["no arrays", { name: "Hộp", list: [1, 2] }, '{"name":"Hộp","list":[1,2]}', []],
    ["marks in the order written, at any depth", { x: { bytes: a }, y: [b, { z: a }] }, '{"x":{"bytes":"\\udc000"},"y":["\\udc001",{"z":"\\udc002"}]}', ["AQID", "", "AQID"]],
    // A text that begins as a mark sends every array as JSON, as a call without marks would.
    ["a text that could pass for a mark", { t: "\udc000", bytes: a }, '{"t":"\\udc000","bytes":[1,2,3]}', []],
  ])("%s", (_label, args, text, bytes) => {
    expect(encodeArguments(args)).toEqual({ args: text, bytes });
  });

  it("base64 both ways, every byte value and every length's padding", () => {
    const all = Uint8Array.from({ length: 256 * 3 + 2 }, (_, i) => (i * 7) % 256);
    for (const length of [0, 1, 2, 3, 4, all.length]) {
      const bytes = all.subarray(0, length);
      expect(fromBase64(toBase64(bytes))).toEqual(bytes);
    }
    expect(toBase64(new Uint8Array([0xfb, 0xff]))).toBe("+/8=");
  });

  it("a reply's marks become its arrays; a plain text reply keeps its texts", () => {
    const text = '{"ok":true,"value":{"qrImageBytes":"\\udc000","more":["\\udc001"],"name":"Hộp"}}';
    expect(readEnvelope({ text, bytes: ["AQID", ""] })).toEqual({ ok: true, value: { qrImageBytes: a, more: [b], name: "Hộp" } });
    expect(readEnvelope(text)).toEqual({ ok: true, value: { qrImageBytes: "\udc000", more: ["\udc001"], name: "Hộp" } });
  });
});

describe("the command table's types", () => {
  // Checked by the type checker (`tsc --noEmit` in the test run); the calls never run.
  it("derive the result from the name and refuse wrong names and arguments", () => {
    const calls = () => {
      const settings: Promise<AppSettings> = invokeCommand("settings_get");
      const reveal = invokeCommand("shell.opener.reveal", { paths: ["/tmp/a.db"] });
      // @ts-expect-error a name outside the table
      const misspelt = invokeCommand("units_lst");
      // @ts-expect-error the result type is not the caller's to choose
      const chosen = invokeCommand<Product[]>("units_list");
      // @ts-expect-error settings_get answers no list
      const wrongResult: Promise<Product[]> = invokeCommand("settings_get");
      // @ts-expect-error a required argument left out
      const missing = invokeCommand("unit_create");
      // @ts-expect-error an integer argument sent as text
      const wrongArgument = invokeCommand("product_image_read", { imageId: "7" });
      return [settings, reveal, misspelt, chosen, wrongResult, missing, wrongArgument];
    };
    expect(typeof calls).toBe("function");
  });
});
