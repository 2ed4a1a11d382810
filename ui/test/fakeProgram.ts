// The program as page tests see it: one answer function serves both ways a
// call reaches it, the bridge and the framed calls to the command
// channel's scheme (ui/shell/invoke.ts). An answer is the envelope's JSON
// text, or {text, bytes} with the reply's arrays as base64 texts.
import { vi } from "vitest";
import { fromBase64 } from "../shell/invoke";

type Answer = string | { text: string; bytes: string[] };
type Call = { name: string; args: string };

function framedResponse(answer: Answer): Response {
  const encoder = new TextEncoder();
  const text = encoder.encode(typeof answer === "string" ? answer : answer.text);
  const arrays = typeof answer === "string" ? [] : answer.bytes.map(fromBase64);
  const head = encoder.encode([text.length, ...arrays.map((array) => array.length)].join(" ") + "\n");
  const parts = [head, text, ...arrays];
  const body = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  parts.reduce((at, part) => (body.set(part, at), at + part.length), 0);
  return new Response(body);
}

export function installProgram(answer: (call: Call) => Answer | Promise<Answer>) {
  const postMessage = async (call: Call) => answer(call);
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { velm: { postMessage } } };
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const body = init.body as Uint8Array;
    const end = body.indexOf(10);
    const textLength = Number(new TextDecoder().decode(body.subarray(0, end)).split(" ")[0]);
    const args = new TextDecoder().decode(body.subarray(end + 1, end + 1 + textLength));
    return framedResponse(await answer({ name: decodeURIComponent(url.slice("ipc://localhost/".length)), args }));
  });
}

export function removeProgram() {
  delete (window as unknown as { webkit?: unknown }).webkit;
  vi.unstubAllGlobals();
}
