// The one door from the page to the program. Every command and every
// service operation of the desktop shell goes through `invokeCommand`; no
// other file may reach the bridge, which is why its type lives only here.
import { noteCallEnded } from "./catalogueChanges";
import type { CommandArgs, CommandName, CommandResult } from "./commandTypes";
import { commandsAnsweringBytes } from "./contract.generated";

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

/**
 * A call that carries byte arrays (pictures, the QR picture), or whose
 * result can hold one, goes as one request body to the command channel's
 * scheme, never through the bridge:
 * the bridge carries a typed array only as an object of numbered keys, and a
 * picture as text would be millions of digits held by both engines. Where an array stands, the argument's JSON text holds a mark: the
 * string "\udc00" + its place in the list. A lone surrogate is no text of
 * the program's: its reader refuses one and its writer never writes one.
 * A framed reply's byte arrays come back marked the same way, after its text.
 */
const BYTE_ARRAY_MARK = "\udc00";

/** The command channel's address for byte-carrying calls (the policy's "ipc:"). */
const FRAMED_CALLS = "ipc://localhost/";

interface VelmBridge {
  /**
   * The reply is the envelope's JSON text: a string crosses to the page far
   * faster than a structured value.
   */
  postMessage(message: { name: string; args: string }): Promise<string | undefined>;
}

/**
 * The argument object's JSON text with a mark for each Uint8Array, and the
 * arrays. Should a text of the arguments itself begin with the mark's
 * character, the arrays go as JSON arrays instead, so the program reads that
 * text as it would without the marks.
 */
export function encodeArguments(args: object): { args: string; arrays: Uint8Array[] } {
  const arrays: Uint8Array[] = [];
  let clash = false;
  const text = JSON.stringify(args, (_key, value: unknown) => {
    if (value instanceof Uint8Array) {
      arrays.push(value);
      return BYTE_ARRAY_MARK + String(arrays.length - 1);
    }
    if (typeof value === "string" && value.startsWith(BYTE_ARRAY_MARK)) clash = true;
    return value;
  });
  if (!clash) return { args: text, arrays };
  return { args: JSON.stringify(args, (_key, value: unknown) => (value instanceof Uint8Array ? Array.from(value) : value)), arrays: [] };
}

/**
 * A byte-carrying call's request body: a head line of decimal lengths,
 * "<text> <array>...\n", then the text's UTF-8 and the arrays in order.
 */
export function frameCall(text: string, arrays: Uint8Array[]): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const body = encoder.encode(text);
  const head = encoder.encode([body.length, ...arrays.map((array) => array.length)].join(" ") + "\n");
  const framed = new Uint8Array(head.length + body.length + arrays.reduce((sum, array) => sum + array.length, 0));
  framed.set(head);
  framed.set(body, head.length);
  let at = head.length + body.length;
  for (const array of arrays) {
    framed.set(array, at);
    at += array.length;
  }
  return framed;
}

function envelopeOf(value: unknown): Envelope | undefined {
  return typeof value === "object" && value !== null && "ok" in value ? (value as Envelope) : undefined;
}

/** The JSON text's value, each mark replaced by its array; throws for a mark without one. */
function parseMarked(text: string, arrayAt: (place: number) => Uint8Array | undefined): unknown {
  return JSON.parse(text, (_key, value: unknown) => {
    if (typeof value !== "string" || !value.startsWith(BYTE_ARRAY_MARK)) return value;
    const array = arrayAt(Number(value.slice(BYTE_ARRAY_MARK.length)));
    if (!array) throw new Error("a mark without its array");
    return array;
  });
}

const FRAME_HEAD_LIMIT = 4096;

/**
 * The envelope of a framed reply, or nothing when the body is not one. Its
 * head is as a call's, except that "=k" stands for the call's array k, which
 * the program does not send back: the reply then holds that very array.
 */
export function readFramedReply(body: Uint8Array, sent: Uint8Array[]): Envelope | undefined {
  const end = body.subarray(0, FRAME_HEAD_LIMIT).indexOf(10);
  if (end < 0) return undefined;
  const parts = new TextDecoder().decode(body.subarray(0, end)).split(" ");
  if (!/^(0|[1-9]\d*)$/.test(parts[0]) || !parts.slice(1).every((part) => /^(0|[1-9]\d*|=(0|[1-9]\d*))$/.test(part))) return undefined;
  let at = end + 1;
  const take = (length: number) => {
    const part = body.subarray(at, at + length);
    at += length;
    return part;
  };
  try {
    const text = new TextDecoder("utf-8", { fatal: true }).decode(take(Number(parts[0])));
    const arrays = parts.slice(1).map((part) => (part.startsWith("=") ? sent[Number(part.slice(1))] : take(Number(part))));
    if (at !== body.length) return undefined;
    return envelopeOf(parseMarked(text, (place) => arrays[place]));
  } catch {
    return undefined;
  }
}

/** The envelope of a bridge reply (its JSON text, or the object itself), or nothing when it is none or not one. */
export function readEnvelope(reply: unknown): Envelope | undefined {
  try {
    return envelopeOf(typeof reply === "string" ? JSON.parse(reply) : reply);
  } catch {
    return undefined;
  }
}

/** A byte-carrying call's envelope, or nothing when no reply came. */
async function callFramed(name: string, text: string, arrays: Uint8Array[]): Promise<Envelope | undefined> {
  try {
    const response = await fetch(FRAMED_CALLS + encodeURIComponent(name), { method: "POST", body: frameCall(text, arrays) });
    if (!response.ok) return undefined;
    return readFramedReply(new Uint8Array(await response.arrayBuffer()), arrays);
  } catch {
    return undefined;
  }
}

function bridge(): VelmBridge | undefined {
  const host = window as unknown as { webkit?: { messageHandlers?: { velm?: VelmBridge } } };
  return host.webkit?.messageHandlers?.velm;
}

/** True when the page runs inside the program's window (its bridge is present). */
export function isDesktopShell(): boolean {
  return bridge() !== undefined;
}

export const OUTSIDE_SHELL_MESSAGE = "Chức năng này chỉ dùng được trong ứng dụng VELM Compact.";

/** The argument object, which may be left out when the command takes none. */
type ArgsOf<N extends CommandName> = Record<string, never> extends CommandArgs<N>
  ? [args?: CommandArgs<N>]
  : [args: CommandArgs<N>];

/**
 * Calls a command. Resolves with its result, whose type follows from the
 * name; rejects with exactly what the program answered: the error object
 * {code, message} or a plain refusal text.
 */
export async function invokeCommand<N extends CommandName>(name: N, ...rest: ArgsOf<N>): Promise<CommandResult<N>> {
  const velm = bridge();
  if (!velm) throw OUTSIDE_SHELL_MESSAGE;
  return call(name, rest[0] ?? {}, (text, arrays) =>
    arrays.length > 0 || commandsAnsweringBytes.includes(name as (typeof commandsAnsweringBytes)[number])
      ? callFramed(name, text, arrays)
      : velm.postMessage({ name, args: text }).then(readEnvelope),
  );
}

/**
 * Calls a command as one framed request to the command channel's scheme,
 * whatever it carries: the way a worker calls (it has no bridge), answered
 * as the page's own calls are.
 */
export function invokeFramedCommand<N extends CommandName>(name: N, ...rest: ArgsOf<N>): Promise<CommandResult<N>> {
  return call(name, rest[0] ?? {}, (text, arrays) => callFramed(name, text, arrays));
}

async function call<N extends CommandName>(
  name: N,
  args: object,
  send: (text: string, arrays: Uint8Array[]) => Promise<Envelope | undefined>,
): Promise<CommandResult<N>> {
  // The argument travels as text so its key order reaches the decoder intact.
  const { args: text, arrays } = encodeArguments(args);
  let envelope: Envelope | undefined;
  try {
    envelope = await send(text, arrays);
  } finally {
    noteCallEnded(name);
  }
  // A reply the program never sent resolves with nothing: a failure, not a success.
  if (!envelope) throw undefined;
  if (envelope.ok) return envelope.value as CommandResult<N>;
  throw envelope.error;
}

export const FALLBACK_ERROR_MESSAGE = "Không thể xử lý yêu cầu. Vui lòng thử lại.";

/** The text every page shows for a rejected call. */
export function errorMessageOf(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return failure;
  return FALLBACK_ERROR_MESSAGE;
}
