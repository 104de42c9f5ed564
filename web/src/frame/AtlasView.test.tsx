// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { changes_record, empty_changes } from "../mindmap/changes";
import { jump_to_entry } from "../outlinepage/entry_jump";
import type { OutlineNode } from "../outline/outline_node";
import { document_bytes } from "../testing/controller_fixture";
import { use_root_changes } from "../testing/frame_view";
import { type Rendered, flush_effects, render } from "../testing/render";
import { type RootFixture, started } from "../testing/root_fixture";
import { AtlasView } from "./AtlasView";

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

function Subscribed({ h }: { h: RootFixture }) {
  use_root_changes(h);
  return <AtlasView root={h.root} />;
}

const LETTER = { root: "managed", rel: "写给用户的一封信.md" };
const REVISION = new TextDecoder().decode(document_bytes("").slice(0, 64));
const node = (revision: string): OutlineNode => ({ id: "x", label: "第一章", kind: "section", children: [], source: { at: LETTER, from: 2, revision } });

async function atlas(): Promise<RootFixture> {
  const h = await started();
  h.views.add("atlas");
  h.commands
    .on("book_outline", () => [{ at: LETTER, revision: REVISION, words: 2, units: 2, title: "信", headings: [{ from: 0, line: 1, level: 2, title: "第一章" }] }])
    .on("load_diagram", () => ({ revision: null, changes: changes_record(empty_changes()) }));
  h.root.open_page("atlas");
  view = await render(<Subscribed h={h} />);
  await flush_effects();
  return h;
}

describe("the outline page in the root", () => {
  it("lets navigation run at once after the page went away through an import while blocked", async () => {
    const h = await atlas();
    expect(h.root.leaveGuard).not.toBeNull();
    const button = (text: string) => [...document.querySelectorAll("button")].find((element) => element.textContent === text)!;
    await act(async () => button("全书导图").click());
    await flush_effects();
    h.commands.hold("save_diagram");
    await act(async () => document.querySelectorAll(".branch")[1].dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 })));
    await act(async () => button("移除节点").click());
    await act(async () => button("确认移除").click());
    let ran = false;
    await act(async () => h.root.navigate(() => (ran = true)));
    expect(ran).toBe(false);
    await act(async () => h.root.run_import("md"));
    await flush_effects();
    expect(h.root.state.page).toBeNull();
    expect(h.root.leaveGuard).toBeNull();
    await act(async () => h.root.navigate(() => (ran = true)));
    expect(ran).toBe(true);
  });

  it("jumps into the text only while the manuscript still has the outline's revision", async () => {
    const h = await atlas();
    await expect(jump_to_entry(h.controller, node("stale"), h.root.state.prefs.en, h.root)).rejects.toThrow("书稿已变化，请重新生成大纲。");
    expect(h.frames).toHaveLength(0);
    await jump_to_entry(h.controller, node(REVISION), h.root.state.prefs.en, h.root);
    h.run_frames();
    expect(h.editors.at(-1)?.log.at(-1)).toEqual(["jump", 2]);
    expect(h.root.state.mode).toBe("edit");
  });
});
