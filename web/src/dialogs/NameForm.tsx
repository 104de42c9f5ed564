import type { Tree } from "../client/records";
import { NAME_DIALOG_TITLES, NAME_DIALOG_WARNINGS, type NameDialog, type Placement, can_confirm, folder_label, is_inline } from "./name_dialog";

export interface NameFormProps {
  dialog: NameDialog;
  tree: Tree;
  en: boolean;
  edit: (fields: Partial<Pick<NameDialog, "text" | "placement">>) => void;
  close: () => void;
  submit: () => void;
}

/** The name field (with the location of a new folder), or a confirmation's warning; Cancel and Confirm. */
export function NameForm({ dialog, tree, en, edit, close, submit }: NameFormProps) {
  const warning = NAME_DIALOG_WARNINGS[dialog.kind];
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
          {en ? "Location" : "创建位置"}
          <select aria-label={en ? "Location" : "创建位置"} value={dialog.placement ?? "inside"} onChange={(event) => edit({ placement: event.target.value as Placement })}>
            <option value="peer">{en ? "Alongside Library" : "与文稿箱同级"}</option>
            <option value="inside">{`${en ? "Inside current folder" : "当前文件夹内"} · ${folder_label(dialog.at, tree, en)}`}</option>
          </select>
        </label>
      )}
      {is_inline(dialog.kind) ? (
        <input
          className="name-field"
          aria-label={en ? "Name" : "名称"}
          placeholder={en ? "Folder name" : "文件夹名称"}
          value={dialog.text}
          autoFocus
          onChange={(event) => edit({ text: event.target.value })}
        />
      ) : (
        <p>{`${warning?.[en ? 1 : 0] ?? ""} ${dialog.text}`}</p>
      )}
      <footer>
        <button type="button" onClick={close}>
          {en ? "Cancel" : "取消"}
        </button>
        <button type="submit" className="primary" disabled={!can_confirm(dialog)}>
          {en ? "Confirm" : "确认"}
        </button>
      </footer>
    </form>
  );
}

/** The inline form in the sidebar; Escape inside it goes no further and closes it. */
export function InlineName(props: NameFormProps) {
  const title = NAME_DIALOG_TITLES[props.dialog.kind][props.en ? 1 : 0];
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
