// The confirmation of a step that cannot be undone, on the page. The focus
// starts on Cancel however it was asked for, so a stray Enter cancels and
// only a chosen Confirm deletes; Escape cancels wherever the focus is inside,
// and a click on nothing focusable leaves the focus inside. Confirm never takes
// the second click of a double click.
import { type ReactNode, useLayoutEffect, useRef } from "react";
import { ConfirmButton } from "../ui/ConfirmButton";
import { focus_kept_on } from "../ui/focus_kept";

export interface PermanentConfirmProps {
  className: string;
  /** The group's accessible name; none for one that stands in a row. */
  label?: string;
  cancelText: string;
  confirmText: string;
  /** Disables Confirm, and Cancel too when `lockCancel` is set. */
  busy: boolean;
  lockCancel?: boolean;
  cancel: () => void;
  confirm: () => void;
  children?: ReactNode;
}

export function PermanentConfirm({ className, label, cancelText, confirmText, busy, lockCancel = false, cancel, confirm, children }: PermanentConfirmProps) {
  const cancelButton = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => cancelButton.current?.focus({ preventScroll: true }), []);
  return (
    <div
      className={className}
      role={label ? "group" : undefined}
      aria-label={label}
      onBlur={focus_kept_on(cancelButton)}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.nativeEvent.isComposing) return;
        event.stopPropagation();
        cancel();
      }}
    >
      {children}
      <button ref={cancelButton} type="button" disabled={busy && lockCancel} onClick={cancel}>
        {cancelText}
      </button>
      <ConfirmButton className="danger" disabled={busy} onClick={confirm}>
        {confirmText}
      </ConfirmButton>
    </div>
  );
}
