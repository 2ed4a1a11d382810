import { describe, expect, it } from "vitest";
import { countGridTracks, gridColumnCount, gridMove, regionLocalKeys } from "./grid";

describe("gridMove in 4 columns of 10 items", () => {
  it.each([
    [5, "ArrowDown", 9], [7, "ArrowDown", 7], [9, "ArrowRight", 9], [4, "ArrowLeft", 4], [3, "ArrowRight", 3],
    [0, "ArrowUp", 0], [6, "ArrowUp", 2], [1, "ArrowRight", 2], [2, "ArrowLeft", 1], [8, "Home", 8],
  ])("from %d, %s goes to %d", (index, key, target) => {
    expect(gridMove(index, 10, 4, key)).toBe(target);
  });

  it.each([
    [-1, 10, 4], [0, 0, 4],
  ])("index %d in %d items gives no item", (index, count, columns) => {
    expect(gridMove(index, count, columns, "ArrowDown")).toBe(-1);
  });

  it("a column count below one counts as one", () => {
    expect(gridMove(2, 5, 0, "ArrowDown")).toBe(3);
  });
});

describe("countGridTracks", () => {
  it.each([
    ["200px 200px 200px", 3], ["repeat(auto-fill, minmax(180px, 1fr))", 1], ["minmax(0, 1fr) 240px", 2], ["", 1],
  ])("%j has %d tracks", (template, tracks) => {
    expect(countGridTracks(template)).toBe(tracks);
  });
});

describe("gridColumnCount", () => {
  function regionWithTops(tops: number[]) {
    const region = document.createElement("div");
    for (const top of tops) {
      const item = document.createElement("button");
      item.setAttribute("data-arrow-navigation-item", "");
      item.getBoundingClientRect = () => ({ top }) as DOMRect;
      region.append(item);
    }
    return region;
  }

  it.each([
    ["two rows of three", [0, 0.5, 1, 60, 60, 60], 3],
    ["all on one row", [10, 10, 10, 10], 4],
    ["one column", [0, 50, 100], 1],
  ])("%s", (_label, tops, columns) => {
    expect(gridColumnCount(regionWithTops(tops))).toBe(columns);
  });

  it("one item reads the grid template", () => {
    const region = regionWithTops([0]);
    region.style.gridTemplateColumns = "1fr 1fr 1fr";
    expect(gridColumnCount(region)).toBe(3);
    expect(gridColumnCount(null)).toBe(1);
  });
});

it("local keys of a region", () => {
  expect(regionLocalKeys("grid", ["Space"])).toBe("ArrowLeft ArrowRight ArrowUp ArrowDown Home End Enter Space");
  expect(regionLocalKeys("vertical")).toBe("ArrowUp ArrowDown Home End Enter");
  expect(regionLocalKeys(undefined)).toBe("ArrowUp ArrowDown Home End Enter");
});
