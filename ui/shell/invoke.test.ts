import { afterEach, describe, expect, it, vi } from "vitest";
import { installProgram, removeProgram } from "../test/fakeProgram";
import { FALLBACK_ERROR_MESSAGE, OUTSIDE_SHELL_MESSAGE, encodeArguments, errorMessageOf, frameCall, invokeCommand, isDesktopShell, readEnvelope, readFramedReply } from "./invoke";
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
  afterEach(() => {
    removeProgram();
  });

  const utf8 = (text: string) => new TextEncoder().encode(text);
  const joined = (...parts: Uint8Array[]) => {
    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  };
  /** The framed requests as the page made them, still answered by the program installed before. */
  function framedRequests() {
    const requests: { url: string; method?: string; body: Uint8Array }[] = [];
    const program = globalThis.fetch;
    vi.stubGlobal("fetch", (url: string, init: RequestInit) => {
      requests.push({ url, method: init.method, body: init.body as Uint8Array });
      return program(url, init);
    });
    return requests;
  }

  it("sends the name and the exact argument text, resolves with the value", async () => {
    const calls = installProgram(() => JSON.stringify({ ok: true, value: ["Cái", "Hộp"] }));
    expect(isDesktopShell()).toBe(true);
    const args = { name: "Hộp", b: 1 }; // a key the command does not read still travels
    await expect(invokeCommand("unit_create", args)).resolves.toEqual(["Cái", "Hộp"]);
    expect(calls).toEqual([{ name: "unit_create", args: '{"name":"Hộp","b":1}', framed: false, arrays: [] }]);
  });

  it("sends a call with pictures as one framed body and reads the framed reply", async () => {
    const front = new Uint8Array([255, 216, 255]);
    const back = new Uint8Array([137, 80, 78, 71]);
    const thumb = new Uint8Array([9, 8]);
    // The saved picture is the call's second array: the program refers to it instead of sending it back.
    const calls = installProgram(({ framed }) => {
      if (!framed) throw new Error("a call with pictures must not use the bridge");
      return { text: '{"ok":true,"value":{"saved":"\\udc000","thumb":"\\udc001","name":"Hộp"}}', arrays: [new Uint8Array(back), thumb] };
    });
    const requests = framedRequests();
    const images = [front, back].map((bytes) => ({ originalName: "a", mimeType: "image/png", bytes }));
    const read = (await invokeCommand("product_create", { input: { product: {} as never, images, coverImageIndex: 1 } } as never)) as unknown as Record<string, unknown>;
    const text =
      '{"input":{"product":{},"images":[{"originalName":"a","mimeType":"image/png","bytes":"\\udc000"},' +
      '{"originalName":"a","mimeType":"image/png","bytes":"\\udc001"}],"coverImageIndex":1}}';
    expect(requests.map(({ url, method }) => [url, method])).toEqual([["ipc://localhost/product_create", "POST"]]);
    expect(requests[0].body).toEqual(joined(utf8(`${utf8(text).length} 3 4\n`), utf8(text), front, back));
    expect(calls).toEqual([{ name: "product_create", args: text, framed: true, arrays: [front, back] }]);
    expect(read.saved).toBe(back);
    expect(read.thumb).toEqual(thumb);
    expect(read.name).toBe("Hộp");
  });

  it("a call whose result can hold a byte array is framed even without one of its own", async () => {
    const picture = new Uint8Array([137, 80, 78, 71]);
    const calls = installProgram(({ framed }) => {
      if (!framed) throw new Error("settings_get must not use the bridge");
      return { text: '{"ok":true,"value":{"qrImageBytes":"\\udc000"}}', arrays: [picture] };
    });
    const requests = framedRequests();
    await expect(invokeCommand("settings_get")).resolves.toEqual({ qrImageBytes: picture });
    expect(requests.map(({ body }) => new TextDecoder().decode(body))).toEqual(["2\n{}"]);
    expect(calls).toEqual([{ name: "settings_get", args: "{}", framed: true, arrays: [] }]);
  });

  it.each<[string, () => Response]>([
    [
      "the request failed",
      () => {
        throw new TypeError("Load failed");
      },
    ],
    ["an error status", () => new Response("x", { status: 500 })],
    ["a body that is no frame", () => new Response('{"ok":true,"value":1}')],
  ])("a framed call with no reply rejects with nothing: %s", async (_label, failure) => {
    installProgram(({ framed }) => (framed ? failure() : JSON.stringify({ ok: true, value: 1 })));
    await expect(invokeCommand("settings_qr_update", { input: { qrImageBytes: new Uint8Array([1]) } } as never)).rejects.toBeUndefined();
  });

  it.each<[string, string | undefined, unknown]>([
    ["error object", JSON.stringify({ ok: false, error: { code: "NOT_FOUND", message: "Không tìm thấy." } }), { code: "NOT_FOUND", message: "Không tìm thấy." }],
    ["refusal text", JSON.stringify({ ok: false, error: "Command shell.window.close not allowed by ACL" }), "Command shell.window.close not allowed by ACL"],
    ["dropped reply", undefined, undefined],
    ["a reply that is not JSON", "{ok:", undefined],
  ])("rejects with what the program answered: %s", async (_label, answer, failure) => {
    installProgram(() => answer);
    await expect(invokeCommand("units_list")).rejects.toEqual(failure);
  });

  it("outside the program's window rejects with a text", async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invokeCommand("settings_get")).rejects.toBe(OUTSIDE_SHELL_MESSAGE);
  });
});

describe("byte arrays beside the text", () => {
  const a = new Uint8Array([1, 2, 3]);
  const b = new Uint8Array(0);

  it.each<[string, object, string, Uint8Array[]]>([
    ["no arrays", { name: "Hộp", list: [1, 2] }, '{"name":"Hộp","list":[1,2]}', []],
    ["marks in the order written, at any depth", { x: { bytes: a }, y: [b, { z: a }] }, '{"x":{"bytes":"\\udc000"},"y":["\\udc001",{"z":"\\udc002"}]}', [a, b, a]],
    // A text that begins as a mark sends every array as JSON, as a call without marks would.
    ["a text that could pass for a mark", { t: "\udc000", bytes: a }, '{"t":"\\udc000","bytes":[1,2,3]}', []],
  ])("%s", (_label, args, text, arrays) => {
    expect(encodeArguments(args)).toEqual({ args: text, arrays });
  });

  it("a bridge reply keeps its texts, marks too: only a framed reply carries arrays", () => {
    const text = '{"ok":true,"value":{"qrImageBytes":"\\udc000","more":["\\udc001"],"name":"Hộp"}}';
    expect(readEnvelope(text)).toEqual({ ok: true, value: { qrImageBytes: "\udc000", more: ["\udc001"], name: "Hộp" } });
  });

  it("a framed call's body: the head's lengths count the text's UTF-8 bytes", () => {
    const body = frameCall('{"n":"Hộp"}', [a, b]);
    expect(new TextDecoder().decode(body.subarray(0, 8))).toBe("13 3 0\n{");
    expect(body.length).toBe(7 + 13 + 3);
    expect(Array.from(body.subarray(-3))).toEqual([1, 2, 3]);
  });

  const text = '{"ok":true,"value":{"bytes":"\\udc000"}}';
  const frame = (head: string, ...rest: Uint8Array[]) => {
    const parts = [new TextEncoder().encode(head), ...rest];
    const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    parts.reduce((at, part) => (all.set(part, at), at + part.length), 0);
    return all;
  };
  const utf8Text = new TextEncoder().encode(text);
  const deep = '{"ok":true,"value":{"qrImageBytes":"\\udc000","more":["\\udc001"],"name":"Hộp"}}';
  const utf8Deep = new TextEncoder().encode(deep);
  const everyByte = Uint8Array.from({ length: 256 }, (_, i) => i);

  // `held`: the very array the reply's value holds (the call's own, not a copy).
  it.each<[string, Uint8Array, unknown, Uint8Array?]>([
    ["an array carried", frame(`${text.length} 3\n`, utf8Text, a), { ok: true, value: { bytes: a } }],
    ["the call's own array by reference", frame(`${text.length} =1\n`, utf8Text), { ok: true, value: { bytes: a } }, a],
    ["marks at any depth, an empty array and every byte value", frame(`${utf8Deep.length} 256 0\n`, utf8Deep, everyByte),
      { ok: true, value: { qrImageBytes: everyByte, more: [b], name: "Hộp" } }],
    ["no head line", frame(text), undefined],
    ["a length with a leading zero", frame(`0${text.length} 3\n`, utf8Text, a), undefined],
    ["a body longer than its head says", frame(`${text.length} 2\n`, utf8Text, a), undefined],
    ["a body shorter than its head says", frame(`${text.length} 4\n`, utf8Text, a), undefined],
    ["a reference to no array of the call", frame(`${text.length} =2\n`, utf8Text), undefined],
    ["a mark without its array", frame(`${text.length}\n`, utf8Text), undefined],
    ["one mark's array of two missing", frame(`${utf8Deep.length} 3\n`, utf8Deep, a), undefined],
    ["a text that is not UTF-8", frame("2\n", new Uint8Array([0xc3, 0x28])), undefined],
  ])("a framed reply: %s", (_label, body, envelope, held) => {
    const read = readFramedReply(body, [b, a]);
    expect(read).toEqual(envelope);
    if (held) expect((read as { value: { bytes: unknown } }).value.bytes).toBe(held);
  });
});

describe("the command table's types", () => {
  afterEach(() => {
    removeProgram();
  });

  // The type checker (`tsc --noEmit` in the test run) refuses the marked
  // lines; at run time each call still reaches the program as written, by
  // the way its name picks.
  it("derive the result from the name and refuse wrong names and arguments", async () => {
    const calls = installProgram(({ name }) => JSON.stringify({ ok: true, value: name }));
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
    const answered = await Promise.all([settings, reveal, misspelt, chosen, wrongResult, missing, wrongArgument]);
    expect(answered).toEqual(["settings_get", "shell.opener.reveal", "units_lst", "units_list", "settings_get", "unit_create", "product_image_read"]);
    expect(calls.map(({ name, args, framed }) => [name, args, framed])).toEqual([
      ["settings_get", "{}", true],
      ["shell.opener.reveal", '{"paths":["/tmp/a.db"]}', false],
      ["units_lst", "{}", false],
      ["units_list", "{}", false],
      ["settings_get", "{}", true],
      ["unit_create", "{}", false],
      ["product_image_read", '{"imageId":"7"}', true],
    ]);
  });
});
