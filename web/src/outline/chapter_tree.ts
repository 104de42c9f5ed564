// The tree of one chapter: its sections and its non-empty lines, long runs of
// lines gathered into groups so the map stays readable.
import type { Paragraph } from "../client/records";
import { node_id, RepeatCounter } from "./node_id";
import { flatten_tree, make_node, type OutlineNode, type OutlineRow } from "./outline_node";
import { paragraph_group } from "./outline_texts";
import type { PickedChapter } from "./pick_chapter";

const LONGEST_UNGROUPED_RUN = 18;
const GROUP_SIZE = 12;

function grouped_run(holder: OutlineNode, run: OutlineNode[], en: boolean): OutlineNode[] {
  if (run.length <= LONGEST_UNGROUPED_RUN) return run;
  const groups: OutlineNode[] = [];
  for (let start = 0; start < run.length; start += GROUP_SIZE) {
    const members = run.slice(start, start + GROUP_SIZE);
    const label = paragraph_group(start + 1, start + members.length, en);
    const group = make_node(node_id("group", holder.id, members[0].id), label, "group", null);
    group.children = members;
    groups.push(group);
  }
  return groups;
}

/** Replaces long runs of paragraph children by groups, in `node` and every section below it. */
function group_long_runs(node: OutlineNode, en: boolean): void {
  const children: OutlineNode[] = [];
  let run: OutlineNode[] = [];
  const close_run = () => {
    for (const child of grouped_run(node, run, en)) children.push(child);
    run = [];
  };
  for (const child of node.children) {
    if (child.kind === "paragraph") {
      run.push(child);
      continue;
    }
    close_run();
    group_long_runs(child, en);
    children.push(child);
  }
  close_run();
  node.children = children;
}

export function chapter_tree(chapter: PickedChapter, paragraphs: Paragraph[], en: boolean): OutlineNode {
  const chapter_node = chapter.node;
  const root: OutlineNode = { ...chapter_node, id: "root", children: [] };
  const sections = new Map<number, OutlineRow>();
  for (const row of flatten_tree(chapter_node)) {
    if (row.node.kind === "section" && row.node.source) sections.set(row.node.source.from, row);
  }
  const copies = new Map<string, OutlineNode>();
  const repeats = new RepeatCounter();
  let holder = root;
  for (const { from, title } of paragraphs) {
    const section = sections.get(from);
    if (section?.node === chapter_node) {
      holder = root;
    } else if (section) {
      const copy: OutlineNode = { ...section.node, children: [] };
      (copies.get(section.parent ?? "") ?? root).children.push(copy);
      copies.set(copy.id, copy);
      holder = copy;
    } else {
      const id = node_id("text", chapter_node.id, holder.id, title, repeats.next(node_id(holder.id, title)));
      const source = chapter_node.source && { ...chapter_node.source, from };
      holder.children.push(make_node(id, title, "paragraph", source));
    }
  }
  group_long_runs(root, en);
  return root;
}
