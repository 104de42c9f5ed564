import type { Tree } from "../client/records";
import { text } from "../client/language";
import { ConfirmButton } from "../ui/ConfirmButton";
import { useFocusReturn } from "../ui/focus_return";
import { DIALOGS_TEXTS, NAME_DIALOG_TITLES, NAME_DIALOG_WARNINGS } from "./dialogs_texts";
import { type NameDialog, type Placement, can_confirm, can_undo, folder_label, is_inline } from "./name_dialog";
import { SHEET_START } from "./Sheet";

export interface NameFormProps {
  dialog: NameDialog;
  tree: Tree;
  en: boolean;
  edit: (fields: Partial<Pick<NameDialog, "text" | "placement">>) => void;
  close: () => void;
  submit: () => void;
}

/**
 * The name field (with the location of a new folder), or a confirmation's
 * warning; Cancel and Confirm. A confirmation starts on Confirm when its
 * step can be undone and on Cancel when it cannot; Confirm never takes the
 * second click of a double click.
 */
export function NameForm({ dialog, tree, en, edit, close, submit }: NameFormProps) {
  const warning = NAME_DIALOG_WARNINGS[dialog.kind];
  const confirmation = !is_inline(dialog.kind);
  const start_on = (confirms: boolean) => (confirmation && can_undo(dialog.kind) === confirms ? { [SHEET_START]: "" } : {});
  return (
    <form
      className="name-form"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      {dialog.kind === "folder" && (
        <label>
          {text(DIALOGS_TEXTS.location, en)}
          <select aria-label={text(DIALOGS_TEXTS.location, en)} value={dialog.placement ?? "inside"} onChange={(event) => edit({ placement: event.target.value as Placement })}>
            <option value="peer">{text(DIALOGS_TEXTS.alongside, en)}</option>
            <option value="inside">{`${text(DIALOGS_TEXTS.inside, en)} · ${folder_label(dialog.at, tree, en)}`}</option>
          </select>
        </label>
      )}
      {is_inline(dialog.kind) ? (
        <input
          className="name-field"
          aria-label={text(DIALOGS_TEXTS.name, en)}
          placeholder={text(DIALOGS_TEXTS.folderName, en)}
          value={dialog.text}
          autoFocus
          onChange={(event) => edit({ text: event.target.value })}
        />
      ) : (
        <p>{`${warning ? text(warning, en) : ""} ${dialog.text}`}</p>
      )}
      <footer>
        <button type="button" onClick={close} {...start_on(false)}>
          {text(DIALOGS_TEXTS.cancel, en)}
        </button>
        <ConfirmButton type="submit" className="primary" disabled={!can_confirm(dialog)} {...start_on(true)}>
          {text(DIALOGS_TEXTS.confirm, en)}
        </ConfirmButton>
      </footer>
    </form>
  );
}

/** The inline form in the sidebar; Escape inside it goes no further and closes it. The focus goes back when it closes. */
export function InlineName(props: NameFormProps) {
  useFocusReturn();
  const title = text(NAME_DIALOG_TITLES[props.dialog.kind], props.en);
  return (
    <section
      className="inline-name"
      aria-label={title}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.nativeEvent.isComposing) return;
        event.stopPropagation();
        props.close();
      }}
    >
      <h3>{title}</h3>
      <NameForm {...props} />
    </section>
  );
}
