import { describe, expect, it } from "vitest";
import type { Item } from "../client/records";
import { item_key } from "../client/items";
import { settled } from "../testing/controller_fixture";
import { type RootFixture, started } from "../testing/root_fixture";

const LETTER: Item = { root: "managed", rel: "写给用户的一封信.md" };
const VOLUME: Item = { root: "managed", rel: "卷一" };
const editor = (h: RootFixture) => h.editors[h.editors.length - 1];
const shows = (h: RootFixture) => (h.root.derived.detailsShown ? "details" : "list");

describe("list or details", () => {
  it("a folder brings up the list, a document the chosen segment, a segment clears the forcing", async () => {
    const h = await started();
    h.root.show_segment(true);
    expect([shows(h), h.root.state.prefs.details]).toEqual(["details", true]);
    h.root.choose(VOLUME, true);
    await settled(h.controller);
    expect(shows(h)).toBe("list");
    h.root.choose(LETTER, false);
    await settled(h.controller);
    expect(shows(h)).toBe("details");
    h.root.choose_scope(VOLUME);
    expect([shows(h), h.controller.dir, h.controller.opened.has(item_key(VOLUME))]).toEqual(["list", VOLUME, true]);
    h.root.show_segment(true);
    expect(shows(h)).toBe("details");
    h.root.show_segment(false);
    expect([shows(h), JSON.parse(h.store.entries.get("penwick11.prefs") ?? "{}").details]).toEqual(["list", false]);
  });

  it("the filter empties when the current folder changes", async () => {
    const h = await started();
    h.root.set_filter("章");
    h.root.choose_scope(VOLUME);
    expect(h.root.state.filter).toBe("");
  });
});

describe("details actions", () => {
  it("open only the views that have landed", async () => {
    const h = await started();
    for (const action of ["history", "atlas", "chapter", "format", "manage", "split"] as const) h.root.open_detail_action(action);
    await settled(h.controller);
    expect([h.root.state.page, h.root.state.inspector]).toEqual([null, false]);
    h.root.open_detail_action("export");
    await settled(h.controller);
    expect(h.root.state.exportDialog).toEqual({ document: LETTER, folder: { root: "managed", rel: "" } });
  });

  it.each([
    ["atlas", { page: "atlas", atlasStart: "outline", inspector: false }],
    ["chapter", { page: "atlas", atlasStart: "chapter", inspector: false }],
    ["manage", { page: "manage", atlasStart: "outline", inspector: false }],
    ["format", { page: null, atlasStart: "outline", inspector: true }],
  ] as const)("%s", async (action, expected) => {
    const h = await started();
    for (const view of ["atlas", "manage", "inspector", "notes"] as const) h.views.add(view);
    h.root.open_page("notes");
    h.root.open_detail_action(action);
    await settled(h.controller);
    const { page, atlasStart, inspector, materials } = h.root.state;
    expect({ page, atlasStart, inspector, materials }).toEqual({ ...expected, materials: null });
  });
});

describe("heading jump", () => {
  it("moves the caret on the next frame, or in the Word mode sets the preview's target", async () => {
    const h = await started();
    h.views.add("notes");
    h.root.open_page("notes");
    await settled(h.controller);
    h.root.jump_to_heading(42);
    expect(h.root.state.materials).toBeNull();
    expect(editor(h).log).not.toContainEqual(["jump", 42]);
    h.run_frames();
    expect(editor(h).log).toContainEqual(["jump", 42]);

    h.views.add("word");
    await h.root.set_mode("word");
    h.root.jump_to_heading(7);
    h.run_frames();
    expect(h.root.state.wordTarget).toEqual({ at: LETTER, from: 7 });
    expect(editor(h).log).not.toContainEqual(["jump", 7]);
  });
});
