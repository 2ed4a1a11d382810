// The one door from the page to the program. Every command and every
// service operation of the desktop shell goes through `invokeCommand`; no
// other file may reach the bridge, which is why its type lives only here.
import { noteCallEnded } from "./catalogueChanges";
import type { CommandArgs, CommandName, CommandResult } from "./commandTypes";

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

/**
 * A call's byte arrays cross beside its JSON text, each as its base64 text:
 * the bridge carries a string in one piece, but a typed array only as an
 * object of numbered keys, and a picture as a JSON array would be 18 MB of
 * digits. Where one stands, the text holds a mark: the string "\udc00" + its
 * place in the list. A lone surrogate is no text of the program's: its
 * reader refuses one and its writer never writes one.
 */
const BYTE_ARRAY_MARK = "\udc00";

interface CompactReply {
  text: string;
  bytes: string[];
}

interface VelmBridge {
  /**
   * The reply is the envelope's JSON text (a string crosses to the page far
   * faster than a structured value), with the reply's byte arrays beside it
   * when it has any.
   */
  postMessage(message: { name: string; args: string; bytes: string[] }): Promise<string | CompactReply | undefined>;
}

/** The engine's own base64 where it has one (the window's has), else a plain one. */
type Base64Engine = { toBase64?: (this: Uint8Array) => string };
type Base64Maker = { fromBase64?: (text: string) => Uint8Array };

export function toBase64(bytes: Uint8Array): string {
  const native = (Uint8Array.prototype as Base64Engine).toBase64;
  if (native) return native.call(bytes);
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
}

export function fromBase64(text: string): Uint8Array {
  const native = (Uint8Array as Base64Maker).fromBase64;
  if (native) return native.call(Uint8Array, text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * The argument object's JSON text with a mark for each Uint8Array, and the
 * arrays' base64 texts. Should a text of the arguments itself begin with the
 * mark's character, the arrays go as JSON arrays instead, so the program
 * reads that text as it would without the marks.
 */
export function encodeArguments(args: object): { args: string; bytes: string[] } {
  const bytes: string[] = [];
  let clash = false;
  const text = JSON.stringify(args, (_key, value: unknown) => {
    if (value instanceof Uint8Array) {
      bytes.push(toBase64(value));
      return BYTE_ARRAY_MARK + String(bytes.length - 1);
    }
    if (typeof value === "string" && value.startsWith(BYTE_ARRAY_MARK)) clash = true;
    return value;
  });
  if (!clash) return { args: text, bytes };
  return { args: JSON.stringify(args, (_key, value: unknown) => (value instanceof Uint8Array ? Array.from(value) : value)), bytes: [] };
}

function isCompactReply(reply: unknown): reply is CompactReply {
  return typeof reply === "object" && reply !== null && typeof (reply as CompactReply).text === "string" && Array.isArray((reply as CompactReply).bytes);
}

/** The envelope of a reply (its JSON text, with byte arrays beside it or not, or the object itself), or nothing when it is none or not one. */
export function readEnvelope(reply: unknown): Envelope | undefined {
  let envelope: unknown = reply;
  try {
    if (typeof reply === "string") {
      envelope = JSON.parse(reply);
    } else if (isCompactReply(reply)) {
      const { text, bytes } = reply;
      envelope = JSON.parse(text, (_key, value: unknown) =>
        typeof value === "string" && value.startsWith(BYTE_ARRAY_MARK) ? fromBase64(bytes[Number(value.slice(BYTE_ARRAY_MARK.length))]) : value,
      );
    }
  } catch {
    return undefined;
  }
  return typeof envelope === "object" && envelope !== null && "ok" in envelope ? (envelope as Envelope) : undefined;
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
  const args: object = rest[0] ?? {};
  // The argument travels as text so its key order reaches the decoder intact.
  let reply: unknown;
  try {
    reply = await velm.postMessage({ name, ...encodeArguments(args) });
  } finally {
    noteCallEnded(name);
  }
  const envelope = readEnvelope(reply);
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
