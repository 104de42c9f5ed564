// The drop-down of places: every root, and unless roots only, its folders.
import { item_key, path_label } from "../client/items";
import type { Item, Tree } from "../client/records";
import { Icon } from "../ui/Icon";

export interface ScopeOption {
  item: Item;
  label: string;
  disabled: boolean;
}

export function scope_options(tree: Tree, rootsOnly: boolean, en: boolean): ScopeOption[] {
  return tree.roots.flatMap((root) => {
    const label = root.managed ? (en ? "Library" : "文稿箱") : path_label(root.path);
    const disabled = !root.online;
    const own: ScopeOption = { item: { root: root.id, rel: "" }, label, disabled };
    if (rootsOnly) return [own];
    const folders = root.nodes.filter((node) => node.folder).map((node) => ({ item: { root: root.id, rel: node.rel }, label: `${label} / ${node.rel}`, disabled }));
    return [own, ...folders];
  });
}

export interface ScopePickerProps {
  dir: Item;
  tree: Tree;
  select: (item: Item) => void;
  rootsOnly?: boolean;
  en: boolean;
}

export function ScopePicker({ dir, tree, select, rootsOnly = false, en }: ScopePickerProps) {
  const options = scope_options(tree, rootsOnly, en);
  const label = en ? "Library or folder" : "切换文稿箱或文件夹";
  return (
    <div className="scope-picker">
      <Icon name="folder" size={14} />
      <select
        title={label}
        aria-label={label}
        value={item_key(dir)}
        onChange={(event) => {
          const chosen = options.find((option) => item_key(option.item) === event.target.value);
          if (chosen) select(chosen.item);
        }}
      >
        {options.map((option) => (
          <option key={item_key(option.item)} value={item_key(option.item)} disabled={option.disabled}>
            {option.label}
          </option>
        ))}
      </select>
      <Icon name="chevron" size={12} />
    </div>
  );
}
