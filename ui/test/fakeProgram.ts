// The program as page tests see it: one answer function serves both ways a
// call reaches it, the bridge and the framed calls to the command
// channel's scheme (ui/shell/invoke.ts). An answer is the envelope's JSON
// text, or {text, bytes} with the reply's arrays as base64 texts.
import { vi } from "vitest";
import { frameCall, fromBase64 } from "../shell/invoke";

type Answer = string | { text: string; bytes: string[] };
type Call = { name: string; args: string };

// A reply that refers to none of the call's arrays is framed as a call is.
function framedResponse(answer: Answer): Response {
  return new Response(typeof answer === "string" ? frameCall(answer, []) : frameCall(answer.text, answer.bytes.map(fromBase64)));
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
