import { describe, expect, it } from "vitest";
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { TreeDrag, drop_marker, move_for } from "./tree_drag";
import type { TreeHit } from "../library/tree_hit_test";

const DOC: Item = { root: "managed", rel: "卷一/第一章.md" };
const hit = (root: string, rel: string, folder: boolean, before: boolean): TreeHit => ({ item: { root, rel }, folder, before });
const ROOT_ROW = hit("m2", "", true, true);
const OTHER_DOC = hit("managed", "卷一/第二章.md", false, false);
const FOLDER_TOP = hit("managed", "卷一/人物", true, true);
const FOLDER_BODY = hit("managed", "卷一/人物", true, false);

describe("where a drop goes", () => {
  it.each([
    ["a root row, anywhere", ROOT_ROW, "inside", { at: DOC, to: { root: "m2", rel: "" } }],
    ["the lower part of a document row", OTHER_DOC, "before", { at: DOC, to: { root: "managed", rel: "卷一" }, before: "第二章.md" }],
    ["the top of a folder row", FOLDER_TOP, "before", { at: DOC, to: { root: "managed", rel: "卷一" }, before: "人物" }],
    ["the body of a folder row", FOLDER_BODY, "inside", { at: DOC, to: { root: "managed", rel: "卷一/人物" } }],
    ["the dragged row itself", hit("managed", DOC.rel, false, true), "before", null],
    ["no row", null, "", null],
  ])("%s", (_name, target, kind, expected) => {
    expect(drop_marker(target)).toBe(target ? `${item_key(target.item)} ${kind}` : "");
    expect(move_for(DOC, target)).toEqual(expected);
  });
});

/** A drag over a tree whose hit test answers what `under` holds. */
function drag_over() {
  const steps: (() => void)[] = [];
  const under: { value: TreeHit | null } = { value: FOLDER_BODY };
  const drag = new TreeDrag(() => under.value, (step) => steps.push(step));
  return { drag, under, next_tick: () => steps.splice(0).forEach((step) => step()) };
}

describe("a drag", () => {
  it("under 5 pixels of travel is a click that selects; at 5 it moves and swallows the click", () => {
    const { drag, next_tick } = drag_over();
    drag.press(DOC, 100, 100);
    expect(drag.move(103, 103.9)).toBe(false);
    expect(drag.release(103, 103.9)).toBeNull();
    expect(drag.clickGuarded).toBe(false);

    drag.press(DOC, 100, 100);
    expect(drag.move(103, 104)).toBe(true);
    expect(drag.marker).toBe(`${item_key(FOLDER_BODY.item)} inside`);
    expect(drag.release(103, 104)).toEqual({ at: DOC, to: FOLDER_BODY.item });
    expect(drag.marker).toBe("");
    expect(drag.clickGuarded).toBe(true);
    next_tick();
    expect(drag.clickGuarded).toBe(false);
  });

  it("stays started when the pointer comes back, and follows the rows under it", () => {
    const { drag, under } = drag_over();
    drag.press(DOC, 0, 0);
    drag.move(0, 10);
    under.value = OTHER_DOC;
    expect(drag.move(0, 1)).toBe(true);
    expect(drag.marker).toBe(`${item_key(OTHER_DOC.item)} before`);
    under.value = null;
    drag.move(0, 2);
    expect(drag.marker).toBe("");
    expect(drag.release(0, 2)).toBeNull();
  });

  it("is never armed on a root row, and a pointer-cancel forgets it", () => {
    const { drag } = drag_over();
    drag.press({ root: "managed", rel: "" }, 0, 0);
    expect(drag.move(50, 50)).toBe(false);
    drag.press(DOC, 0, 0);
    drag.move(50, 50);
    expect(drag.cancel()).toBe(true);
    expect(drag.release(50, 50)).toBeNull();
    expect(drag.clickGuarded).toBe(false);
  });
});
