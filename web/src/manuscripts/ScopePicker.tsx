import { useMemo } from "react";
import { item_key } from "../client/items";
import type { Item, Tree } from "../client/records";
import { text } from "../client/language";
import { Icon } from "../ui/Icon";
import { MANUSCRIPTS_TEXTS } from "./manuscripts_texts";
import { scope_options } from "./places";

export interface ScopePickerProps {
  dir: Item;
  tree: Tree;
  select: (item: Item) => void;
  rootsOnly?: boolean;
  en: boolean;
}

/** A drop-down of the library's places; choosing one calls `select` with it. */
export function ScopePicker({ dir, tree, select, rootsOnly = false, en }: ScopePickerProps) {
  const options = useMemo(() => scope_options(tree, rootsOnly, en), [tree, rootsOnly, en]);
  const label = text(MANUSCRIPTS_TEXTS.scopePicker, en);
  return (
    <label className="scope-picker">
      <Icon name="folder" size={14} />
      <select
        title={label}
        aria-label={label}
        value={item_key(dir)}
        onChange={(event) => {
          const chosen = options.find((option) => option.key === event.target.value);
          if (chosen) select(chosen.item);
        }}
      >
        {options.map((option) => (
          <option key={option.key} value={option.key} disabled={option.disabled}>
            {option.label}
          </option>
        ))}
      </select>
      <Icon name="chevron" size={12} />
    </label>
  );
}
