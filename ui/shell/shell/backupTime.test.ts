import { describe, expect, it } from "vitest";
import { backupTimeOfDay } from "./backupTime";

describe("backupTimeOfDay", () => {
  it.each([
    ["with a blank", "2025-03-01 14:05:09", "14:05"],
    ["with a T and fraction", "2025-03-01T07:30:00.125", "07:30"],
    ["just after midnight", "2025-03-01 00:04:59", "00:04"],
    ["not a date", "hôm qua", "hôm qua"],
    ["a bare number", "1", "1"],
    ["an impossible month", "2025-13-01 10:00:00", "2025-13-01 10:00:00"],
    ["empty", "", ""],
  ])("%s", (_label, createdAt, shown) => {
    expect(backupTimeOfDay(createdAt)).toBe(shown);
  });
});
