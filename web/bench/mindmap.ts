// Mind-map work on a large book: applying the stored adjustments and laying
// the map out (goal: under 50 ms together), and each export format of the
// same map (goal: under 300 ms each). Each figure comes with a peer measured
// in the same run, so a busy machine shows in both: a structured clone of the
// book tree beside the adjusting, and the tree written as JSON beside each
// export. Run: npm run bench:map
import type { Heading, MapFormat, OutlineEntry } from "../src/client/records";
import { apply_changes, move_change } from "../src/mindmap/adjust";
import { empty_changes } from "../src/mindmap/changes";
import { export_map_content } from "../src/mindmap/export/export_content";
import { layout_map } from "../src/mindmap/layout";
import { book_tree } from "../src/outline/book_tree";
import { flatten_tree, type OutlineNode } from "../src/outline/outline_node";

const FOLDERS = 20;
const MANUSCRIPTS_PER_FOLDER = 20;
const CHAPTERS_PER_VOLUME = 23;
const RUNS = 15;

/** A fixed pseudo-random sequence, so every run measures the same map. */
function random_source(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

function manuscript(folder: number, index: number): OutlineEntry {
  const headings: Heading[] = [];
  let from = 0;
  const add = (level: number, title: string) => {
    headings.push({ from, line: headings.length + 1, level, title });
    from += 3000;
  };
  for (const volume of ["第一卷 风起", "第二卷 云涌"]) {
    add(1, volume);
    for (let chapter = 1; chapter <= CHAPTERS_PER_VOLUME; chapter += 1) add(2, `第${chapter}章 夜雨与归人的长路，风吹过河面`);
    add(2, "本卷后记");
  }
  const rel = `第${folder}部/第${index}册.md`;
  return { at: { root: "managed", rel }, revision: "r", words: from, units: from, title: `长河 ${folder}-${index}`, headings };
}

function book(): OutlineNode {
  const entries: OutlineEntry[] = [];
  for (let folder = 1; folder <= FOLDERS; folder += 1) {
    for (let index = 1; index <= MANUSCRIPTS_PER_FOLDER; index += 1) entries.push(manuscript(folder, index));
  }
  return book_tree(entries, "文稿箱", { root: "managed", rel: "" });
}

function adjustments(tree: OutlineNode) {
  const random = random_source(7);
  const rows = flatten_tree(tree);
  const pick = (kind: string) => {
    for (;;) {
      const row = rows[Math.floor(random() * rows.length)];
      if (row.node.kind === kind) return row.node;
    }
  };
  let changes = empty_changes();
  for (let count = 0; count < 1000; count += 1) changes.labels.set(rows[1 + Math.floor(random() * (rows.length - 1))].node.id, `改名 ${count}`);
  for (let count = 0; count < 300; count += 1) {
    const chapter = pick("section");
    const target = pick("file");
    changes = move_change(tree, changes, chapter.id, target.id, target.children[0]?.id);
  }
  for (let count = 0; count < 100; count += 1) {
    const id = `note-${String(count).padStart(8, "0")}-0000-4000-8000-000000000000`;
    changes.added.set(id, "新分支");
    changes.parents.set(id, pick("section").id);
  }
  return changes;
}

function timed(run: () => void): number[] {
  return Array.from({ length: RUNS }, () => {
    const start = performance.now();
    run();
    return performance.now() - start;
  }).sort((a, b) => a - b);
}

const median = (times: number[]) => times[times.length >> 1];
const figure = (times: number[], peer: number[]) =>
  `median ${median(times).toFixed(1)} ms, best ${times[0].toFixed(1)} ms, ${(median(times) / median(peer)).toFixed(1)} × the peer's median ${median(peer).toFixed(1)} ms`;

const source = book();
const changes = adjustments(source);
const adjusted = apply_changes(source, changes);
console.log(`book map: ${flatten_tree(source).length} nodes; adjusted: ${layout_map(adjusted).nodes.length} boxes`);
const cloning = timed(() => structuredClone(source));
console.log(`apply_changes + layout_map: ${figure(timed(() => layout_map(apply_changes(source, changes))), cloning)} (goal < 50 ms)`);
const writing_json = timed(() => JSON.stringify(adjusted));
for (const format of ["svg", "opml", "mm"] as MapFormat[]) {
  let size = 0;
  const times = timed(() => {
    const answer = export_map_content(adjusted, format);
    size = answer.ok ? answer.content.length : 0;
  });
  console.log(`export ${format}, ${(size / 1e6).toFixed(1)} M characters: ${figure(times, writing_json)} (goal < 300 ms)`);
}
