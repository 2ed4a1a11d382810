// Whole numbers as a Vietnamese cashier types, pastes and reads them. Pure
// functions: they run on every key press over the whole field text.

export const MAX_SAFE_AMOUNT = 9_007_199_254_740_991; // 2^53 − 1, the largest exact whole number

export type NumericValue = number | "";

export type ParseResult =
  | { status: "empty" }
  | { status: "value"; value: number }
  | { status: "error"; message: string };

export const messages = {
  typedCharacter: "Chỉ được nhập chữ số và dấu phân cách hàng nghìn.",
  typedCurrency: "Ký hiệu tiền chỉ được đặt ở cuối giá trị.",
  typedTooLarge: "Giá trị quá lớn để ứng dụng xử lý an toàn.",
  pastedFormat: "Giá trị dán không đúng định dạng số. Ví dụ hợp lệ: 120.500 ₫.",
  pastedTooLarge: "Giá trị dán quá lớn để ứng dụng xử lý an toàn.",
  aboveMax: (max: number) => `Giá trị không được vượt quá ${formatNumber(max)}.`,
  belowMin: (min: number) => `Giá trị phải từ ${formatNumber(min)} trở lên.`,
};

/** 1234567 → "1.234.567"; fractions are rounded, negatives get "-". */
export function formatNumber(value: number): string {
  const rounded = Math.round(value);
  const negative = rounded < 0;
  const digits = BigInt(Math.abs(rounded)).toString();
  const grouped = digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  return negative ? `-${grouped}` : grouped;
}

// White space is the Unicode White_Space property: JavaScript's \s and trim()
// differ from it (they take U+FEFF, and leave out U+0085).
const BLANK = /^\p{White_Space}*$/u;
const AT_ENDS = /^\p{White_Space}+|\p{White_Space}+$/gu;
const TYPED_ALLOWED = /^[0-9.\p{White_Space}₫đĐvVnNdD]*$/u;
const TRAILING_CURRENCY = /\p{White_Space}*(?:₫|đ|vnd)\p{White_Space}*$/iu;
const CURRENCY_LEFT = /[₫đĐvVnNdD]/u;
const TYPED_SEPARATORS = /[.\p{White_Space}]/gu;

/** Whether a character is white space as the Unicode White_Space property has it. */
export const isWhiteSpace = (ch: string) => /^\p{White_Space}$/u.test(ch);

const trimWhiteSpace = (text: string) => text.replace(AT_ENDS, "");

/** The currency mark that ends a typed text, as typed ("đ", " vnd"), or "". */
export function trailingCurrencyMark(text: string): string {
  return TRAILING_CURRENCY.exec(text)?.[0] ?? "";
}

function readDigits(digits: string, tooLarge: string): ParseResult {
  if (BigInt(digits) > BigInt(MAX_SAFE_AMOUNT)) return { status: "error", message: tooLarge };
  return { status: "value", value: Number(digits) };
}

/** The whole field text after a change. Dots and blanks may stand anywhere. */
export function parseTypedAmount(text: string): ParseResult {
  if (BLANK.test(text)) return { status: "empty" };
  if (!TYPED_ALLOWED.test(text)) return { status: "error", message: messages.typedCharacter };
  const withoutMark = text.replace(TRAILING_CURRENCY, "");
  if (CURRENCY_LEFT.test(withoutMark)) return { status: "error", message: messages.typedCurrency };
  const digits = withoutMark.replace(TYPED_SEPARATORS, "");
  if (digits === "") return { status: "empty" };
  return readDigits(digits, messages.typedTooLarge);
}

const THOUSANDS_LETTER = /[kK]/;

/**
 * The K letters of a typed text, each as the K key would have acted where it
 * stands: "000" after digits worth more than 0, else nothing. An input
 * method composes the letter into the text instead of sending its key
 * ("50k"). Gives the text and the caret moved with it.
 */
export function typedThousands(text: string, caret: number): { text: string; caret: number } {
  if (!THOUSANDS_LETTER.test(text)) return { text, caret };
  let out = "";
  let outCaret = -1;
  let worth = false;
  for (let i = 0; i < text.length; i++) {
    if (i === caret) outCaret = out.length;
    const ch = text[i];
    if (ch === "k" || ch === "K") {
      if (worth) out += "000";
      continue;
    }
    if (ch >= "1" && ch <= "9") worth = true;
    out += ch;
  }
  return { text: out, caret: outCaret < 0 ? out.length : outCaret };
}

const PASTED_PLAIN = /^[0-9]+$/;
const PASTED_GROUPED = /^[0-9]{1,3}(?:[. \u00a0][0-9]{3})+$/;

/** Pasted text must be a number as written, not a fragment. */
export function parsePastedAmount(text: string): ParseResult {
  const trimmed = trimWhiteSpace(text);
  if (trimmed === "") return { status: "empty" };
  const body = trimWhiteSpace(trimmed.replace(TRAILING_CURRENCY, ""));
  if (!PASTED_PLAIN.test(body) && !PASTED_GROUPED.test(body)) {
    return { status: "error", message: messages.pastedFormat };
  }
  return readDigits(body.replace(/[. \u00a0]/g, ""), messages.pastedTooLarge);
}

const isDigit = (ch: string | undefined) => ch !== undefined && ch >= "0" && ch <= "9";
const isSeparator = (ch: string | undefined) => ch !== undefined && (ch === "." || isWhiteSpace(ch));

/** How many digits stand to the right of a caret position. */
export function digitsRightOf(text: string, caret: number): number {
  let count = 0;
  for (const ch of text.slice(caret)) if (isDigit(ch)) count++;
  return count;
}

/** The caret position with exactly `digitsRight` digits after it. */
export function caretForDigitsRight(text: string, digitsRight: number): number {
  if (digitsRight <= 0) return text.length;
  let seen = 0;
  for (let i = text.length - 1; i >= 0; i--) {
    if (isDigit(text[i])) {
      seen++;
      if (seen === digitsRight) return i;
    }
  }
  return 0;
}

/**
 * Backspace or Delete next to a group separator removes the digit beyond it
 * instead of the separator, which regrouping would only put back. Gives the
 * new text and caret, or null when the key should work as usual.
 */
export function separatorJump(
  text: string,
  selectionStart: number,
  selectionEnd: number,
  key: "Backspace" | "Delete",
): { text: string; caret: number } | null {
  if (selectionStart !== selectionEnd) return null;
  const caret = selectionStart;
  if (key === "Backspace") {
    if (!isSeparator(text[caret - 1])) return null;
    let i = caret - 1;
    while (i >= 0 && !isDigit(text[i])) i--;
    if (i < 0) return null;
    return { text: text.slice(0, i) + text.slice(i + 1), caret: i };
  }
  if (!isSeparator(text[caret])) return null;
  let i = caret;
  while (i < text.length && !isDigit(text[i])) i++;
  if (i >= text.length) return null;
  return { text: text.slice(0, i) + text.slice(i + 1), caret };
}

const DIGIT_WORDS = ["không", "một", "hai", "ba", "bốn", "năm", "sáu", "bảy", "tám", "chín"];
const SCALE_WORDS = ["", "nghìn", "triệu", "tỷ", "nghìn tỷ", "triệu tỷ"];

/** One group of three digits in words; `full` reads "không trăm" and "linh" too. */
export function readThreeDigits(group: number, full: boolean): string {
  const h = Math.floor(group / 100);
  const t = Math.floor(group / 10) % 10;
  const u = group % 10;
  const words: string[] = [];
  if (h > 0 || full) words.push(DIGIT_WORDS[h], "trăm");
  if (t > 1) {
    words.push(DIGIT_WORDS[t], "mươi");
    if (u === 1) words.push("mốt");
    else if (u === 4) words.push("tư");
    else if (u === 5) words.push("lăm");
    else if (u > 0) words.push(DIGIT_WORDS[u]);
  } else if (t === 1) {
    words.push("mười");
    if (u === 5) words.push("lăm");
    else if (u > 0) words.push(DIGIT_WORDS[u]);
  } else if (u > 0) {
    if (h > 0 || full) words.push("linh");
    words.push(DIGIT_WORDS[u]);
  }
  return words.join(" ");
}

/** 1250000 → "Một triệu hai trăm năm mươi nghìn đồng". */
export function readAmountInWords(value: number): string {
  if (!Number.isInteger(value) || value < 0 || value > MAX_SAFE_AMOUNT) return "";
  if (value === 0) return "Không đồng";
  const groups: number[] = [];
  // Exact integer steps: subtract the remainder before dividing.
  for (let rest = value; rest > 0; rest = (rest - (rest % 1000)) / 1000) groups.push(rest % 1000);
  const pieces: string[] = [];
  for (let index = groups.length - 1; index >= 0; index--) {
    const group = groups[index];
    if (group === 0) continue;
    const highest = index === groups.length - 1;
    pieces.push(readThreeDigits(group, !highest && group < 100));
    if (SCALE_WORDS[index]) pieces.push(SCALE_WORDS[index]);
  }
  const text = `${pieces.join(" ")} đồng`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}
