// The node panel: the selected branch's title, adding, moving, going to the
// text and the two-click removal, whose first click Escape takes back and
// whose two clicks are never those of one double click.
import { type RefObject, useLayoutEffect, useRef } from "react";
import { flushSync } from "react-dom";
import { text } from "../client/language";
import { ConfirmButton } from "../ui/ConfirmButton";
import { focus_kept_on } from "../ui/focus_kept";
import type { OutlineNode } from "../outline/outline_node";
import { MINDMAP_TEXTS } from "./mindmap_texts";
import type { ParentOption, SiblingMoves } from "./map_view";

export interface NodePanelProps {
  en: boolean;
  loaded: boolean;
  node: OutlineNode;
  isRoot: boolean;
  title: string;
  titleField: RefObject<HTMLInputElement | null>;
  moves: SiblingMoves;
  parents: ParentOption[];
  armed: boolean;
  type_title: (text: string) => void;
  composition_start: () => void;
  composition_end: (text: string) => void;
  commit_title: () => void;
  composing: () => boolean;
  add: () => void;
  move_up: () => void;
  move_down: () => void;
  move_to: (parent: string) => void;
  go_to_text: () => void;
  remove: () => void;
  /** Takes back the first click of the removal. */
  disarm: () => void;
}

export function NodePanel(props: NodePanelProps) {
  const { en, loaded, node, isRoot, moves, armed } = props;
  const title_label = text(MINDMAP_TEXTS.nodeTitle, en);
  return (
    <div className="node-panel">
      <label>
        <span>{title_label}</span>
        <input
          ref={props.titleField}
          aria-label={title_label}
          maxLength={600}
          disabled={!loaded}
          value={props.title}
          onChange={(event) => props.type_title(event.target.value)}
          onCompositionStart={props.composition_start}
          onCompositionEnd={(event) => props.composition_end(event.currentTarget.value)}
          onBlur={props.commit_title}
          onKeyDown={(event) => {
            if (event.key !== "Enter" || event.nativeEvent.isComposing || props.composing()) return;
            event.preventDefault();
            event.currentTarget.blur();
          }}
        />
      </label>
      <button type="button" disabled={!loaded} onClick={props.add}>
        {text(MINDMAP_TEXTS.add, en)}
      </button>
      <button type="button" aria-label={text(MINDMAP_TEXTS.moveUp, en)} title={text(MINDMAP_TEXTS.moveUpTip, en)} disabled={!loaded || !moves.up} onClick={props.move_up}>
        ↑
      </button>
      <button
        type="button"
        aria-label={text(MINDMAP_TEXTS.moveDown, en)}
        title={text(MINDMAP_TEXTS.moveDownTip, en)}
        disabled={!loaded || !moves.down}
        onClick={props.move_down}
      >
        ↓
      </button>
      <select
        aria-label={text(MINDMAP_TEXTS.moveTo, en)}
        disabled={!loaded || isRoot}
        value={isRoot ? "" : (moves.parent ?? "")}
        onChange={(event) => props.move_to(event.target.value)}
      >
        {isRoot ? (
          <option value="">—</option>
        ) : (
          props.parents.map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))
        )}
      </select>
      <button type="button" disabled={!node.source} onClick={props.go_to_text}>
        {text(MINDMAP_TEXTS.goToText, en)}
      </button>
      <RemoveNode en={en} disabled={!loaded || isRoot} armed={armed} remove={props.remove} disarm={props.disarm} />
    </div>
  );
}

interface RemoveNodeProps {
  en: boolean;
  disabled: boolean;
  armed: boolean;
  remove: () => void;
  disarm: () => void;
}

/**
 * "Remove node" and, once it was clicked, "Confirm removal" beside it, in a
 * place kept for it, so nothing moves: the confirmation never stands where
 * the pointer was. It takes and keeps the focus, so Enter confirms and Escape
 * takes the first click back, after a click too.
 */
function RemoveNode({ en, disabled, armed, remove, disarm }: RemoveNodeProps) {
  const opener = useRef<HTMLButtonElement>(null);
  const confirm = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => {
    if (armed) confirm.current?.focus({ preventScroll: true });
  }, [armed]);
  return (
    <span className="remove-node">
      <button ref={opener} type="button" disabled={disabled || armed} onClick={remove}>
        {text(MINDMAP_TEXTS.remove, en)}
      </button>
      <ConfirmButton
        ref={confirm}
        className="danger"
        disabled={!armed}
        aria-hidden={!armed}
        onClick={remove}
        onBlur={focus_kept_on(confirm)}
        onKeyDown={(event) => {
          // Escape takes back the first click, and goes no further than that.
          if (event.key !== "Escape" || event.nativeEvent.isComposing) return;
          event.stopPropagation();
          flushSync(disarm);
          opener.current?.focus({ preventScroll: true });
        }}
      >
        {text(MINDMAP_TEXTS.confirmRemove, en)}
      </ConfirmButton>
    </span>
  );
}
