// The outline page's controls above its body: the three tabs, and the book's
// scope with regenerating from the manuscripts.
import { item_key } from "../client/items";
import type { Item } from "../client/records";
import { type TextPair, text } from "../client/language";
import { Icon } from "../ui/Icon";
import type { AtlasTab, ScopeChoice } from "./outline_page_model";
import { OUTLINEPAGE_TEXTS } from "./outlinepage_texts";

const TABS: [AtlasTab, TextPair][] = [
  ["outline", OUTLINEPAGE_TEXTS.outlineTab],
  ["book", OUTLINEPAGE_TEXTS.bookTab],
  ["chapter", OUTLINEPAGE_TEXTS.chapterTab],
];

export function AtlasTabs({ en, tab, disabled, choose }: { en: boolean; tab: AtlasTab; disabled: boolean; choose: (tab: AtlasTab) => void }) {
  return (
    <div className="atlas-tabs" role="tablist">
      {TABS.map(([value, name]) => (
        <button key={value} type="button" role="tab" aria-selected={tab === value} disabled={disabled} onClick={() => choose(value)}>
          {text(name, en)}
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
        aria-label={text(OUTLINEPAGE_TEXTS.scope, en)}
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
      <button type="button" title={text(OUTLINEPAGE_TEXTS.regenerateTip, en)} disabled={loading || blocked} onClick={regenerate}>
        <Icon name="restore" size={15} />
        {text(OUTLINEPAGE_TEXTS.regenerate, en)}
      </button>
    </div>
  );
}
