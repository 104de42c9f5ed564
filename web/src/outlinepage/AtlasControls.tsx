// The outline page's controls above its body: the three tabs, and the book's
// scope with regenerating from the manuscripts.
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { Icon } from "../ui/Icon";
import type { AtlasTab, ScopeChoice } from "./outline_page_model";

export function AtlasTabs({ en, tab, disabled, choose }: { en: boolean; tab: AtlasTab; disabled: boolean; choose: (tab: AtlasTab) => void }) {
  const tabs: [AtlasTab, string][] = [
    ["outline", en ? "Outline" : "全书大纲"],
    ["book", en ? "Book map" : "全书导图"],
    ["chapter", en ? "Chapter map" : "章节导图"],
  ];
  return (
    <div className="atlas-tabs" role="tablist">
      {tabs.map(([value, text]) => (
        <button key={value} type="button" role="tab" aria-selected={tab === value} disabled={disabled} onClick={() => choose(value)}>
          {text}
        </button>
      ))}
    </div>
  );
}

export interface ScopeBarProps {
  en: boolean;
  scope: Item;
  choices: ScopeChoice[];
  blocked: boolean;
  loading: boolean;
  choose: (scope: Item) => void;
  regenerate: () => void;
}

export function ScopeBar({ en, scope, choices, blocked, loading, choose, regenerate }: ScopeBarProps) {
  return (
    <div className="atlas-scope">
      <Icon name="folder" size={15} />
      <select
        aria-label={en ? "Book scope" : "全书范围"}
        disabled={blocked}
        value={item_key(scope)}
        onChange={(event) => {
          const chosen = choices.find((option) => option.key === event.target.value);
          if (chosen) choose(chosen.item);
        }}
      >
        {choices.map((option) => (
          <option key={option.key} value={option.key}>
            {option.label}
          </option>
        ))}
      </select>
      <button type="button" title={en ? "Regenerate from manuscripts" : "重新从书稿生成"} disabled={loading || blocked} onClick={regenerate}>
        <Icon name="restore" size={15} />
        {en ? "Regenerate" : "重新生成"}
      </button>
    </div>
  );
}
