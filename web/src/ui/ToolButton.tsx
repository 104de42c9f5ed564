import type { MouseEvent } from "react";
import { Icon } from "./Icon";
import type { IconName } from "./icons";

export interface ToolButtonProps {
  icon: IconName;
  label: string;
  /** Runs on the button's click; the event's `currentTarget` is the button. */
  action: (event: MouseEvent<HTMLButtonElement>) => void;
  active?: boolean;
  disabled?: boolean;
  /** For tools that switch something on and off: announced as pressed. */
  pressed?: boolean;
  controls?: string;
}

/** The square icon-only button of toolbars, lists and rows; its label is its tooltip and its name. */
export function ToolButton({ icon, label, action, active = false, disabled = false, pressed, controls }: ToolButtonProps) {
  return (
    <button
      type="button"
      className={active ? "tool on" : "tool"}
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      aria-controls={controls}
      disabled={disabled}
      onClick={action}
    >
      <Icon name={icon} />
    </button>
  );
}
