import { describe, expect, it } from "vitest";
import { library_tree } from "../testing/controller_fixture";
import { scope_options } from "./ScopePicker";

describe("scope options", () => {
  const tree = library_tree("卷一/", "卷一/第一章.md", "卷一/番外/");
  tree.roots[1].online = false;

  it("lists each root with its folders, offline ones disabled, or the roots alone", () => {
    const shown = (rootsOnly: boolean, en: boolean) => scope_options(tree, rootsOnly, en).map(({ label, disabled }) => `${label}${disabled ? " (off)" : ""}`);
    expect(shown(false, false)).toEqual(["文稿箱", "文稿箱 / 卷一", "文稿箱 / 卷一/番外", "b (off)", "b / b (off)"]);
    expect(shown(true, true)).toEqual(["Library", "b (off)"]);
  });
});
