import { memo, useState } from "react";
import type { Heading, Item, Metrics } from "../client/records";
import { read_pref, write_pref } from "../client/storage";
import { type TextPair, grouped, text } from "../client/language";
import { Icon } from "../ui/Icon";
import type { IconName } from "../ui/icons";
import { VirtualList } from "../ui/VirtualList";
import { ACTION_TEXTS, MANUSCRIPTS_TEXTS } from "./manuscripts_texts";
import { reading_time } from "./reading_time";

export type DetailAction = "history" | "export" | "format" | "manage" | "atlas" | "chapter" | "split";

export const HEADING_PITCH = 28;

interface ActionButton {
  action: DetailAction;
  icon: IconName;
  label: TextPair;
  /** Whether it needs an open document; "history" is never enabled. */
  needs: "document" | "nothing" | "never";
}

const ACTIONS: readonly ActionButton[] = [
  { action: "history", icon: "history", label: ACTION_TEXTS.history, needs: "never" },
  { action: "export", icon: "export", label: ACTION_TEXTS.export, needs: "document" },
  { action: "format", icon: "settings", label: ACTION_TEXTS.format, needs: "document" },
  { action: "manage", icon: "folder", label: ACTION_TEXTS.manage, needs: "nothing" },
  { action: "atlas", icon: "outline", label: ACTION_TEXTS.atlas, needs: "nothing" },
  { action: "chapter", icon: "map", label: ACTION_TEXTS.chapter, needs: "document" },
];

export interface DetailsPanelProps {
  title: string;
  analysis: Metrics;
  en: boolean;
  doc: Item | null;
  jump: (from: number) => void;
  open: (action: DetailAction) => void;
  /** The outline fills the column: the summary, the fold button and the middle head are hidden. */
  outlineOnly: boolean;
  setOutlineOnly: (on: boolean) => void;
}

/** Drawn again only when the headings change, not on every new count. */
const HeadingOutline = memo(function HeadingOutline({ headings, en, jump }: { headings: readonly Heading[]; en: boolean; jump: (from: number) => void }) {
  if (headings.length === 0) return <p className="muted">{text(MANUSCRIPTS_TEXTS.noHeadings, en)}</p>;
  return (
    <VirtualList
      className="outline"
      items={headings}
      height={HEADING_PITCH}
      label={text(MANUSCRIPTS_TEXTS.outline, en)}
      row={(heading) => (
        <button type="button" key={heading.from} className={`level${heading.level}`} title={heading.title} onClick={() => jump(heading.from)}>
          <small>H{heading.level}</small>
          <span>{heading.title}</span>
        </button>
      )}
    />
  );
});

/** The open document's numbers, the ways to its other views, and its heading outline. */
export const DetailsPanel = memo(function DetailsPanel({ title, analysis, en, doc, jump, open, outlineOnly, setOutlineOnly }: DetailsPanelProps) {
  const [folded, setFolded] = useState(() => read_pref("detailFolded", false) === true);
  const has_doc = doc !== null;
  const count = (value: number) => (has_doc ? grouped(value, en) : "—");
  const hidden = folded || outlineOnly;
  const fold = () => {
    write_pref("detailFolded", !folded);
    setFolded(!folded);
  };
  const expand_label = outlineOnly ? text(MANUSCRIPTS_TEXTS.restoreColumn, en) : text(MANUSCRIPTS_TEXTS.expandOutline, en);
  return (
    <div className="details legacy-detail" data-folded={String(hidden)} data-outline-only={String(outlineOnly)}>
      {!outlineOnly && (
        <button type="button" className="detail-disclosure subhead" aria-expanded={!folded} aria-controls="manuscript-summary" onClick={fold}>
          {text(MANUSCRIPTS_TEXTS.current, en)}
          <Icon name="chevron" size={13} />
        </button>
      )}
      <div id="manuscript-summary" hidden={hidden}>
        <h3>{title}</h3>
        <p className="stats word-total">
          <strong>{count(analysis.words)}</strong> <small>{text(MANUSCRIPTS_TEXTS.words, en)}</small>
        </p>
        <dl className="measures">
          <div>
            <dt>{text(MANUSCRIPTS_TEXTS.characters, en)}</dt>
            <dd>{count(analysis.characters)}</dd>
          </div>
          <div>
            <dt>{text(MANUSCRIPTS_TEXTS.readingTime, en)}</dt>
            <dd>{has_doc ? reading_time(analysis.words, en) : "—"}</dd>
          </div>
        </dl>
        <div className="detail-actions">
          {ACTIONS.map(({ action, icon, label, needs }) => (
            <button
              key={action}
              type="button"
              data-action={action}
              title={text(needs === "never" ? MANUSCRIPTS_TEXTS.historyTip : label, en)}
              disabled={needs === "never" || (needs === "document" && !has_doc)}
              onClick={() => open(action)}
            >
              <Icon name={icon} size={14} />
              <span>{text(label, en)}</span>
            </button>
          ))}
        </div>
        <button type="button" className="split-trigger" disabled={!has_doc} onClick={() => open("split")}>
          <Icon name="split" size={14} />
          {text(MANUSCRIPTS_TEXTS.previewSplit, en)}
        </button>
      </div>
      <div className="outline-label subhead">
        <span>
          {text(MANUSCRIPTS_TEXTS.chapterOutline, en)} <small>{analysis.headings.length}</small>
        </span>
        <button type="button" className="outline-expand" aria-pressed={outlineOnly} title={expand_label} aria-label={expand_label} onClick={() => setOutlineOnly(!outlineOnly)}>
          <Icon name="focus" size={14} />
        </button>
      </div>
      <HeadingOutline headings={analysis.headings} en={en} jump={jump} />
    </div>
  );
});
