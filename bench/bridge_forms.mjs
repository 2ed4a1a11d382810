// The ways a call's byte arrays can cross from the window's page, as page
// scripts for the benchmarks: "json" carries them inside the argument and
// reply texts as arrays of integers through the bridge (the page's calls at
// first), "framed" as one request body to the command channel's scheme, a
// mark in the text where each stands, the reply framed alike, and a call
// without byte arrays through the bridge (the page's calls now:
// ui/shell/invoke.ts). The base64 form beside a script message is gone;
// its figures: docs/decisions/0001-byte-arrays-cross-as-framed-calls.md.
import fs from "node:fs";

// The page frames these even without a byte array of their own.
const contract = fs.readFileSync(new URL("../ui/shell/contract.generated.ts", import.meta.url), "utf8");
const answeringBytes = JSON.parse(/commandsAnsweringBytes[^=]*= (\[[^\]]*\])/.exec(contract)[1]);

export const BRIDGE_CALLS = String.raw`
  const ANSWERING_BYTES = ${JSON.stringify(answeringBytes)};
  const bridge = window.webkit.messageHandlers.velm;
  const MARK = "\udc00";
  const unwrap = (envelope) => {
    if (!envelope.ok) throw envelope.error;
    return envelope.value;
  };
  const calls = {
    json: async (name, args) => unwrap(JSON.parse(await bridge.postMessage({ name, args: JSON.stringify(args) }))),
    framed: async (name, args) => {
      const arrays = [];
      const encoder = new TextEncoder();
      const text = encoder.encode(JSON.stringify(args, (_key, value) => {
        if (!(value instanceof Uint8Array)) return value;
        arrays.push(value);
        return MARK + (arrays.length - 1);
      }));
      // As the page does: a call without byte arrays, and whose result holds
      // none, goes through the bridge.
      if (arrays.length === 0 && !ANSWERING_BYTES.includes(name)) return calls.json(name, args);
      const head = encoder.encode([text.length, ...arrays.map((a) => a.length)].join(" ") + "\n");
      const body = new Uint8Array(head.length + text.length + arrays.reduce((n, a) => n + a.length, 0));
      body.set(head);
      body.set(text, head.length);
      let at = head.length + text.length;
      for (const a of arrays) { body.set(a, at); at += a.length; }
      const reply = new Uint8Array(await (await fetch("ipc://localhost/" + name, { method: "POST", body })).arrayBuffer());
      const end = reply.indexOf(10);
      const parts = new TextDecoder().decode(reply.subarray(0, end)).split(" ");
      at = end + 1;
      const take = (n) => reply.subarray(at, (at += n));
      const replyText = new TextDecoder().decode(take(Number(parts[0])));
      const replied = parts.slice(1).map((p) => (p.startsWith("=") ? arrays[Number(p.slice(1))] : take(Number(p))));
      return unwrap(JSON.parse(replyText, (_key, value) =>
        typeof value === "string" && value.startsWith(MARK) ? replied[Number(value.slice(1))] : value));
    },
  };
  // A picture's bytes as each form hands them over: a plain array, or the Uint8Array itself.
  const asSent = (form, bytes) => (form === "json" ? Array.from(bytes) : bytes);`;
