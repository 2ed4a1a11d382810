// The type checks that contract.generated.ts applies to the page's own
// declarations: each is `true` when they agree with the program, otherwise
// a type that names the difference, which `Expect` refuses at compile time.

/** Passes only `true`. */
export type Expect<T extends true> = T;

/** Byte data: an array of numbers 0 to 255, or the bytes themselves. */
export type Bytes = number[] | Uint8Array;

/** A type's keys; an object that admits none (`Record<string, never>`) has none. */
type KeysOf<T> = string extends keyof T ? never : keyof T;

/** T has exactly the keys K. */
export type SameKeys<T, K extends PropertyKey> = [Exclude<KeysOf<T>, K>, Exclude<K, KeysOf<T>>] extends [never, never]
  ? true
  : { onlyOnPage: Exclude<KeysOf<T>, K>; onlyInProgram: Exclude<K, KeysOf<T>> };

/**
 * The page's type P holds only values of the program's E (a text may be
 * narrowed to its words), and allows null exactly when E does.
 */
export type Fits<P, E> = [P] extends [E]
  ? [null] extends [E]
    ? [null] extends [P]
      ? true
      : { pageLacksNull: P; program: E }
    : true
  : { page: P; program: E };

/** The page's type P and the program's E hold the same values (records). */
export type Same<P, E> = [P] extends [E] ? ([E] extends [P] ? true : { page: P; program: E }) : { page: P; program: E };
