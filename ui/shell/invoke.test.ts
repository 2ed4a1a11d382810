import { afterEach, describe, expect, it, vi } from "vitest";
import { FALLBACK_ERROR_MESSAGE, encodeArguments, errorMessageOf, frameCall, fromBase64, invokeCommand, isDesktopShell, readEnvelope, readFramedReply } from "./invoke";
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

  it("sends a call with pictures as one framed body and reads the framed reply", async () => {
    installBridge(() => {
      throw new Error("a call with pictures must not use the bridge");
    });
    const front = new Uint8Array([255, 216, 255]);
    const back = new Uint8Array([137, 80, 78, 71]);
    const thumb = new Uint8Array([9, 8]);
    const reply = '{"ok":true,"value":{"saved":"\\udc000","thumb":"\\udc001","name":"Hộp"}}';
    const fetched: { url: string; init: RequestInit }[] = [];
    vi.stubGlobal("fetch", (url: string, init: RequestInit) => {
      fetched.push({ url, init });
      // As the program answers: the saved picture by reference to the call's array 1, a new array carried.
      return Promise.resolve(new Response(joined(utf8(`${utf8(reply).length} =1 2\n`), utf8(reply), thumb)));
    });
    try {
      const images = [front, back].map((bytes) => ({ originalName: "a", mimeType: "image/png", bytes }));
      const read = (await invokeCommand("product_create", { input: { product: {} as never, images, coverImageIndex: 1 } } as never)) as unknown as Record<string, unknown>;
      const text =
        '{"input":{"product":{},"images":[{"originalName":"a","mimeType":"image/png","bytes":"\\udc000"},' +
        '{"originalName":"a","mimeType":"image/png","bytes":"\\udc001"}],"coverImageIndex":1}}';
      expect(fetched.map(({ url, init }) => [url, init.method])).toEqual([["ipc://localhost/product_create", "POST"]]);
      expect(fetched[0].init.body).toEqual(joined(utf8(`${utf8(text).length} 3 4\n`), utf8(text), front, back));
      expect(read.saved).toBe(back);
      expect(read.thumb).toEqual(thumb);
      expect(read.name).toBe("Hộp");
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("a call whose result can hold a byte array is framed even without one of its own", async () => {
    installBridge(() => {
      throw new Error("settings_get must not use the bridge");
    });
    const picture = new Uint8Array([137, 80, 78, 71]);
    const reply = '{"ok":true,"value":{"qrImageBytes":"\\udc000"}}';
    const bodies: unknown[] = [];
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) => {
      bodies.push(init.body);
      return Promise.resolve(new Response(joined(utf8(`${reply.length} 4\n`), utf8(reply), picture)));
    });
    try {
      await expect(invokeCommand("settings_get")).resolves.toEqual({ qrImageBytes: picture });
      expect(bodies.map((body) => new TextDecoder().decode(body as Uint8Array))).toEqual(["2\n{}"]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each<[string, () => Promise<Response>]>([
    ["the request failed", () => Promise.reject(new TypeError("Load failed"))],
    ["an error status", () => Promise.resolve(new Response("x", { status: 500 }))],
    ["a body that is no frame", () => Promise.resolve(new Response('{"ok":true,"value":1}'))],
  ])("a framed call with no reply rejects with nothing: %s", async (_label, answer) => {
    installBridge(() => ({ ok: true, value: 1 }));
    vi.stubGlobal("fetch", answer);
    try {
      await expect(invokeCommand("settings_qr_update", { input: { qrImageBytes: new Uint8Array([1]) } } as never)).rejects.toBeUndefined();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each<[string, unknown, unknown]>([
    ["error object", { ok: false, error: { code: "NOT_FOUND", message: "Không tìm thấy." } }, { code: "NOT_FOUND", message: "Không tìm thấy." }],
    ["refusal text", { ok: false, error: "Command shell.window.close not allowed by ACL" }, "Command shell.window.close not allowed by ACL"],
    ["dropped reply", undefined, undefined],
    ["a reply that is not JSON", "{ok:", undefined],
  ])("rejects with what the program answered: %s", async (_label, envelope, failure) => {
    installBridge(() => envelope);
    await expect(invokeCommand("units_list")).rejects.toEqual(failure);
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

  it.each<[string, object, string, Uint8Array[]]>([
    ["no arrays", { name: "Hộp", list: [1, 2] }, '{"name":"Hộp","list":[1,2]}', []],
    ["marks in the order written, at any depth", { x: { bytes: a }, y: [b, { z: a }] }, '{"x":{"bytes":"\\udc000"},"y":["\\udc001",{"z":"\\udc002"}]}', [a, b, a]],
    // A text that begins as a mark sends every array as JSON, as a call without marks would.
    ["a text that could pass for a mark", { t: "\udc000", bytes: a }, '{"t":"\\udc000","bytes":[1,2,3]}', []],
  ])("%s", (_label, args, text, arrays) => {
    expect(encodeArguments(args)).toEqual({ args: text, arrays });
  });

  it("base64 replies, every byte value and every length's padding", () => {
    expect(fromBase64("+/8=")).toEqual(new Uint8Array([0xfb, 0xff]));
    expect(fromBase64("")).toEqual(new Uint8Array(0));
    expect(fromBase64("AQID")).toEqual(a);
  });

  it("a reply's marks become its arrays; a plain text reply keeps its texts", () => {
    const text = '{"ok":true,"value":{"qrImageBytes":"\\udc000","more":["\\udc001"],"name":"Hộp"}}';
    expect(readEnvelope({ text, bytes: ["AQID", ""] })).toEqual({ ok: true, value: { qrImageBytes: a, more: [b], name: "Hộp" } });
    expect(readEnvelope(text)).toEqual({ ok: true, value: { qrImageBytes: "\udc000", more: ["\udc001"], name: "Hộp" } });
    expect(readEnvelope({ text, bytes: ["AQID"] })).toBeUndefined();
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

  it.each<[string, Uint8Array, unknown]>([
    ["an array carried", frame(`${text.length} 3\n`, utf8Text, a), { ok: true, value: { bytes: a } }],
    ["the call's own array by reference", frame(`${text.length} =1\n`, utf8Text), { ok: true, value: { bytes: a } }],
    ["no head line", frame(text), undefined],
    ["a length with a leading zero", frame(`0${text.length} 3\n`, utf8Text, a), undefined],
    ["a body longer than its head says", frame(`${text.length} 2\n`, utf8Text, a), undefined],
    ["a body shorter than its head says", frame(`${text.length} 4\n`, utf8Text, a), undefined],
    ["a reference to no array of the call", frame(`${text.length} =2\n`, utf8Text), undefined],
    ["a mark without its array", frame(`${text.length}\n`, utf8Text), undefined],
    ["a text that is not UTF-8", frame("2\n", new Uint8Array([0xc3, 0x28])), undefined],
  ])("a framed reply: %s", (_label, body, envelope) => {
    const read = readFramedReply(body, [b, a]);
    expect(read).toEqual(envelope);
    if (_label.includes("by reference")) expect((read as { value: { bytes: unknown } }).value.bytes).toBe(a);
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
