import { afterEach, describe, expect, it } from "vitest";
import { FALLBACK_ERROR_MESSAGE, errorMessageOf, invokeCommand, isDesktopShell } from "./invoke";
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

  function installBridge(reply: (message: { name: string; args: string }) => unknown) {
    const sent: { name: string; args: string }[] = [];
    host.webkit = {
      messageHandlers: {
        velm: {
          postMessage: (message: { name: string; args: string }) => {
            sent.push(message);
            // The program answers with the envelope's JSON text.
            const envelope = reply(message);
            return Promise.resolve(envelope === undefined || typeof envelope === "string" ? envelope : JSON.stringify(envelope));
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
    expect(sent).toEqual([{ name: "unit_create", args: '{"name":"Hộp","b":1}' }]);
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
