// The button that confirms a step that cannot be undone. A click that is part
// of a double click does nothing, a submit included; Enter, Space and a single
// click confirm as any button does.
import type { ComponentProps } from "react";
import { click_may_confirm } from "./confirm_click";

export function ConfirmButton({ onClick, type = "button", ...rest }: ComponentProps<"button">) {
  return (
    <button
      type={type}
      {...rest}
      onClick={(event) => {
        if (!click_may_confirm(event.detail)) return event.preventDefault();
        onClick?.(event);
      }}
    />
  );
}
