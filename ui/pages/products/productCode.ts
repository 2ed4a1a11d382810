// The code the form shows for a new product. The program makes the stored
// code itself, with its own name key, so the preview may differ from it in
// rare cases (compatibility characters); it is a hint, never sent.

const MAX_PREFIX = 12;

export function codePrefix(name: string): string {
  const source = name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[đĐ]/g, "d")
    .toUpperCase();
  const tokens = source.match(/[A-Z]+|[0-9]+/g) ?? [];
  const prefix = tokens.map((token) => (/[0-9]/.test(token[0]) ? token : token[0])).join("").slice(0, MAX_PREFIX);
  return prefix === "" ? "HH" : prefix;
}

/** The prefix, a hyphen and the first number whose code no listed product has. */
export function previewProductCode(name: string, takenCodes: ReadonlySet<string>): string {
  const prefix = codePrefix(name);
  let n = 1;
  while (takenCodes.has(`${prefix}-${n}`)) n++;
  return `${prefix}-${n}`;
}

export const CODE_PENDING_TEXT = "Hệ thống tự sinh sau khi lưu";

/** The code field's text: the stored code when editing, else the preview. */
export function shownCode(view: "create" | "edit", name: string, storedCode: string, takenCodes: ReadonlySet<string>): string {
  if (view === "edit") return storedCode;
  return name === "" ? CODE_PENDING_TEXT : previewProductCode(name, takenCodes);
}
