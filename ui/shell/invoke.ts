// The one door from the page to the program. Every command and every
// service operation of the desktop shell goes through `invokeCommand`; no
// other file may reach the bridge, which is why its type lives only here.
import { noteCallEnded } from "./catalogueChanges";
import type { CommandArgs, CommandName, CommandResult } from "./commandTypes";

type Envelope = { ok: true; value: unknown } | { ok: false; error: unknown };

interface VelmBridge {
  /** The reply is the envelope's JSON text: a string crosses to the page far faster than a structured value. */
  postMessage(message: { name: string; args: string }): Promise<string | undefined>;
}

/** The envelope of a reply (its JSON text, or the object itself), or nothing when it is none or not one. */
export function readEnvelope(reply: unknown): Envelope | undefined {
  let envelope: unknown = reply;
  if (typeof reply === "string") {
    try {
      envelope = JSON.parse(reply);
    } catch {
      return undefined;
    }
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
    reply = await velm.postMessage({ name, args: JSON.stringify(args) });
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
