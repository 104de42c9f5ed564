// The library tree as a plain list, until the tree with drag and drop takes its place.
import { item_key, path_label, same_item } from "../client/items";
import type { Item, Root, TreeNode } from "../client/records";
import type { RootModel } from "../workbench/root_model";

interface Row {
  item: Item;
  label: string;
  folder: boolean;
  depth: number;
}

function root_label(root: Root, en: boolean): string {
  return root.managed ? (en ? "Manuscripts" : "文稿箱") : path_label(root.path);
}

function node_label(node: TreeNode, en: boolean): string {
  const name = node.rel.slice(node.rel.lastIndexOf("/") + 1);
  if (node.folder) return name;
  return node.title || name || (en ? "Untitled Manuscript" : "无标题文稿");
}

/** The rows shown: every root, and below each expanded root or folder its entries. */
function visible_rows(roots: readonly Root[], opened: ReadonlySet<string>, en: boolean): Row[] {
  const rows: Row[] = [];
  for (const root of roots) {
    const root_item = { root: root.id, rel: "" };
    rows.push({ item: root_item, label: root_label(root, en), folder: true, depth: 0 });
    const shown = new Set(opened.has(item_key(root_item)) ? [""] : []);
    for (const node of root.nodes) {
      const cut = node.rel.lastIndexOf("/");
      const parent = cut < 0 ? "" : node.rel.slice(0, cut);
      if (!shown.has(parent)) continue;
      const item = { root: root.id, rel: node.rel };
      rows.push({ item, label: node_label(node, en), folder: node.folder, depth: node.rel.split("/").length });
      if (node.folder && opened.has(item_key(item))) shown.add(node.rel);
    }
  }
  return rows;
}

/**
 * A click on a folder makes it current and opens or closes it, on a document
 * opens the document; a right-click or the Context Menu key asks for the row's menu.
 * The current folder and document are marked only in the writing view.
 */
export function TreeList({ root, marked }: { root: RootModel; marked: boolean }) {
  const { controller } = root;
  const en = root.state.prefs.en;
  const choose = (row: Row) => {
    if (!row.folder || !controller.opened.has(item_key(row.item))) root.choose(row.item, row.folder);
    else {
      controller.toggle(row.item);
      controller.setDirectory(row.item, false);
    }
  };
  const menu = (row: Row, x: number, y: number) => root.open_context_menu({ item: row.item, folder: row.folder, x, y });
  return (
    <div className="tree" role="tree" aria-label={en ? "Manuscript folders" : "文稿目录"}>
      {visible_rows(controller.tree.roots, controller.opened, en).map((row) => (
        <button
          type="button"
          key={item_key(row.item)}
          className="tree-row"
          role="treeitem"
          aria-level={row.depth + 1}
          aria-selected={marked && same_item(row.item, row.folder ? controller.dir : controller.doc)}
          aria-expanded={row.folder ? controller.opened.has(item_key(row.item)) : undefined}
          data-root={row.item.root}
          data-tree-rel={row.item.rel}
          data-folder={String(row.folder)}
          style={{ paddingLeft: 8 + row.depth * 14 }}
          title={row.label}
          onClick={() => choose(row)}
          onContextMenu={(event) => {
            event.preventDefault();
            menu(row, event.clientX, event.clientY);
          }}
          onKeyDown={(event) => {
            if (event.key !== "ContextMenu") return;
            event.preventDefault();
            const box = event.currentTarget.getBoundingClientRect();
            menu(row, box.left + 12, box.bottom);
          }}
        >
          {row.label}
        </button>
      ))}
    </div>
  );
}
