// The program as page tests see it: one answer function serves both ways a
// call reaches it, the bridge and the framed calls to the command channel's
// scheme (ui/shell/invoke.ts), each answered as the program answers it.
import { vi } from "vitest";
import { frameCall } from "../shell/invoke";

/** A call as the program receives it: its way, name and argument text, and a framed call's arrays. */
export type Call = { name: string; args: string; framed: boolean; arrays: Uint8Array[] };

/** A reply that carries byte arrays: its text holds their marks. Only a framed call is answered so. */
export type ArraysAnswer = { text: string; arrays: Uint8Array[] };

/**
 * The envelope's JSON text, or a reply with its byte arrays. `undefined`: no
 * reply. A Response goes back to a framed call as it is (a body the program
 * never sends); an answer that throws fails the request itself.
 */
export type Answer = string | ArraysAnswer | Response | undefined;

const encoder = new TextEncoder();

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

/** As the program frames a reply: an array equal to the call's array k is written "=k" and not sent back. */
function framedReply(text: string, arrays: Uint8Array[], sent: Uint8Array[]): Uint8Array<ArrayBuffer> {
  const body = encoder.encode(text);
  const carried: Uint8Array[] = [];
  const head = [String(body.length)];
  for (const array of arrays) {
    const k = sent.findIndex((own) => sameBytes(own, array));
    if (k >= 0) {
      head.push(`=${k}`);
    } else {
      head.push(String(array.length));
      carried.push(array);
    }
  }
  const headBytes = encoder.encode(head.join(" ") + "\n");
  const framed = new Uint8Array(headBytes.length + body.length + carried.reduce((sum, array) => sum + array.length, 0));
  framed.set(headBytes);
  framed.set(body, headBytes.length);
  carried.reduce((at, array) => (framed.set(array, at), at + array.length), headBytes.length + body.length);
  return framed;
}

/** The text and the arrays of a framed call's body (ui/shell/invoke.ts `frameCall`). */
function readFramedCall(body: Uint8Array): { args: string; arrays: Uint8Array[] } {
  const end = body.indexOf(10);
  const [textLength, ...lengths] = new TextDecoder().decode(body.subarray(0, end)).split(" ").map(Number);
  let at = end + 1 + textLength;
  const args = new TextDecoder().decode(body.subarray(end + 1, at));
  const arrays = lengths.map((length) => body.subarray(at, (at += length)));
  return { args, arrays };
}

/** Installs the program; the calls it receives are listed, in order, in the list returned. */
export function installProgram(answer: (call: Call) => Answer | Promise<Answer>): Call[] {
  const calls: Call[] = [];
  const postMessage = async (message: { name: unknown; args: unknown }) => {
    const keys = Object.keys(message).sort().join(",");
    if (keys !== "args,name" || typeof message.name !== "string" || typeof message.args !== "string")
      throw new Error(`a bridge message is {name, args} with two texts, not {${keys}}`);
    const call = { name: message.name, args: message.args, framed: false, arrays: [] };
    calls.push(call);
    const answered = await answer(call);
    if (answered !== undefined && typeof answered !== "string")
      throw new Error(`${call.name}: a reply with byte arrays crosses only framed`);
    return answered;
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { velm: { postMessage } } };
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const call = { name: decodeURIComponent(url.slice("ipc://localhost/".length)), framed: true, ...readFramedCall(init.body as Uint8Array) };
    calls.push(call);
    const answered = await answer(call);
    if (answered instanceof Response) return answered;
    if (answered === undefined) return new Response(new Uint8Array(0));
    return typeof answered === "string"
      ? new Response(frameCall(answered, []))
      : new Response(framedReply(answered.text, answered.arrays, call.arrays));
  });
  return calls;
}

export function removeProgram() {
  delete (window as unknown as { webkit?: unknown }).webkit;
  vi.unstubAllGlobals();
}
