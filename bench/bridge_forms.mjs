// The two ways a call's byte arrays can cross the window's bridge, as page
// scripts for the benchmarks: "json" carries them inside the argument and
// reply texts as arrays of integers (the page's calls before), "compact"
// beside the texts as base64 texts, with a mark in the text where each
// stands (the page's calls now: ui/shell/invoke.ts).
export const BRIDGE_CALLS = String.raw`
  const bridge = window.webkit.messageHandlers.velm;
  const MARK = "\udc00";
  const unwrap = (envelope) => {
    if (!envelope.ok) throw envelope.error;
    return envelope.value;
  };
  const calls = {
    json: async (name, args) => unwrap(JSON.parse(await bridge.postMessage({ name, args: JSON.stringify(args) }))),
    compact: async (name, args) => {
      const bytes = [];
      const text = JSON.stringify(args, (_key, value) => {
        if (!(value instanceof Uint8Array)) return value;
        bytes.push(value.toBase64());
        return MARK + (bytes.length - 1);
      });
      const reply = await bridge.postMessage({ name, args: text, bytes });
      if (typeof reply === "string") return unwrap(JSON.parse(reply));
      return unwrap(JSON.parse(reply.text, (_key, value) =>
        typeof value === "string" && value.startsWith(MARK) ? Uint8Array.fromBase64(reply.bytes[Number(value.slice(1))]) : value));
    },
  };
  // A picture's bytes as each form hands them over: a plain array, or the Uint8Array itself.
  const asSent = (form, bytes) => (form === "json" ? Array.from(bytes) : bytes);`;
