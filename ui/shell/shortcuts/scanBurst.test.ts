import { describe, expect, it } from "vitest";
import { COMPOSED, SCAN_MAX_GAP_MS, SCAN_MIN_LENGTH, ScanBurst, insertedText, scanCharacter, type BurstKey } from "./scanBurst";

const plain = { ctrlKey: false, altKey: false, metaKey: false };

/** Keys `gaps[i]` ms after the one before (the first at 1000), then `ending` `endGap` ms after the last. */
function keys(text: string, gaps: number | number[], ending = "Enter", endGap = typeof gaps === "number" ? gaps : 5, extra: Partial<BurstKey> = {}): BurstKey[] {
  let at = 1000;
  const out: BurstKey[] = [];
  [...text].forEach((key, i) => {
    if (i > 0) at += typeof gaps === "number" ? gaps : gaps[i - 1];
    out.push({ key, code: /\d/.test(key) ? `Digit${key}` : `Key${key.toUpperCase()}`, timeStamp: at, ...plain, ...extra });
  });
  if (ending) out.push({ key: ending, code: ending, timeStamp: at + endGap, ...plain });
  return out;
}

/** What the rule makes of the keys: the scans, each as its code and ending. */
function run(presses: BurstKey[]) {
  const burst = new ScanBurst<number>();
  const found: string[] = [];
  presses.forEach((press, i) => {
    const scan = burst.press(press, () => ({ target: i, value: null }));
    if (scan) found.push(`${scan.code}/${scan.ending}@${scan.start.target}`);
  });
  return found;
}

const CODE = "8930004400007";

describe("the scan rule", () => {
  it("uses the figures the shell's print-dialog filter uses", () => {
    expect([SCAN_MIN_LENGTH, SCAN_MAX_GAP_MS]).toEqual([8, 25]);
  });

  it.each([
    ["13 digits 8 ms apart, Enter", keys(CODE, 8), [`${CODE}/enter@0`]],
    ["13 digits at once (0 ms), Enter", keys(CODE, 0), [`${CODE}/enter@0`]],
    ["13 digits 15 ms apart, Tab", keys(CODE, 15, "Tab"), [`${CODE}/tab@0`]],
    ["every gap at the limit", keys(CODE, SCAN_MAX_GAP_MS), [`${CODE}/enter@0`]],
    ["8 characters, the shortest code", keys("20000017", 8), ["20000017/enter@0"]],
    ["letters and digits (Code 128)", keys("AB-12345x", 5), ["AB-12345x/enter@0"]],
  ])("%s is a scan", (_name, presses, expected) => {
    expect(run(presses)).toEqual(expected);
  });

  it.each([
    ["7 characters", keys("2000001", 8)],
    ["a person at 40 ms a key", keys(CODE, 40)],
    ["a person at 150 ms a key", keys(CODE, 150)],
    ["one gap of 26 ms among 8 ms ones, 7 fast characters after it", keys("8930004400", [8, 8, 26, 8, 8, 8, 8, 8, 8])],
    ["Enter 26 ms after the last character", keys(CODE, 8, "Enter", 26)],
    ["Enter 40 ms after the last character (a person pressing it)", keys(CODE, 8, "Enter", 40)],
    ["no ending key", keys(CODE, 8, "")],
    ["Shift+Tab as the ending", [...keys(CODE, 8, ""), { key: "Unidentified", code: "Tab", timeStamp: 1000 + 12 * 8 + 5, ...plain, shiftKey: true }]],
    ["Ctrl+Enter as the ending", [...keys(CODE, 8, ""), { key: "Enter", code: "Enter", timeStamp: 1000 + 12 * 8 + 5, ...plain, ctrlKey: true }]],
    ["a held key's repeats", keys("8888888888", 8, "Enter", 8, { repeat: true })],
  ])("%s is not a scan", (_name, presses) => {
    expect(run(presses)).toEqual([]);
  });

  it("starts the burst at the first character after a pause: a person's text before it is not part of the code", () => {
    const typed = keys("0912", 120, "");
    const scan = keys(CODE, 8).map((k) => ({ ...k, timeStamp: k.timeStamp + 1000 }));
    expect(run([...typed, ...scan])).toEqual([`${CODE}/enter@4`]);
  });

  it("takes two scans in a row, each from its own first character", () => {
    const second = keys("8930004400014", 8, "Tab").map((k) => ({ ...k, timeStamp: k.timeStamp + 300 }));
    expect(run([...keys(CODE, 8), ...second])).toEqual([`${CODE}/enter@0`, "8930004400014/tab@14"]);
  });

  it("lets Shift (a scanner's capital letters) stand between characters; another key ends the burst", () => {
    const shift = { key: "Shift", code: "ShiftLeft", ...plain };
    const withShift = keys("ABCD1234", 6).flatMap((k, i) => (i < 4 ? [{ ...shift, timeStamp: k.timeStamp - 1 }, k] : [k]));
    expect(run(withShift)).toEqual(["ABCD1234/enter@1"]);
    const broken = keys(CODE, 6);
    broken.splice(6, 0, { key: "ArrowLeft", code: "ArrowLeft", timeStamp: broken[5].timeStamp + 1, ...plain });
    expect(run(broken)).toEqual([]);
  });

  it("reads the characters of keys an input method takes (Process) from their physical keys", () => {
    const composed = keys(CODE, 8).map((k) => (k.key === "Enter" ? k : { ...k, key: "Process" }));
    expect(run(composed)).toEqual([`${CODE}/enter@0`]);
  });

  it("counts the keys ibus takes (no key, no physical key) as composed characters, and an Enter stamped a few ms before the last", () => {
    const composed = keys(CODE, 8).map((k, i, all) =>
      i === all.length - 1 ? { ...k, timeStamp: all[i - 1].timeStamp - 6 } : { ...k, key: "Unidentified", code: "Unidentified" });
    expect(run(composed)).toEqual([`${COMPOSED.repeat(13)}/enter@0`]);
  });

  it.each([
    ["", "8930004400007", "8930004400007"],
    ["0912", "09128930004400007", "8930004400007"],
    ["12.500", "8930004400007", "8930004400007"],
    ["ab", "a8930004400007b", "8930004400007"],
    ["giao sau", "giao sau", ""],
  ])("the text typed into %j that made it %j is %j", (before, after, typed) => {
    expect(insertedText(before, after)).toBe(typed);
  });

  it.each([
    [{ key: "7", code: "Digit7" }, "7"],
    [{ key: "Unidentified", code: "Unidentified" }, COMPOSED],
    [{ key: "Process", code: "" }, COMPOSED],
    [{ key: "Process", code: "Digit7" }, "7"],
    [{ key: "Process", code: "KeyK" }, "k"],
    [{ key: "Unidentified", code: "Numpad3" }, "3"],
    [{ key: " ", code: "Space" }, null],
    [{ key: "Enter", code: "Enter" }, null],
    [{ key: "F8", code: "F8" }, null],
    [{ key: "Process", code: "Backspace" }, null],
  ])("a key %j types %j", (key, expected) => {
    expect(scanCharacter({ ...plain, ...key })).toBe(expected);
  });

  it("types nothing with Ctrl, Alt or Meta held", () => {
    for (const mod of ["ctrlKey", "altKey", "metaKey"]) expect(scanCharacter({ ...plain, key: "a", code: "KeyA", [mod]: true })).toBeNull();
  });
});
