import { type IconName, icon_set } from "./icons";

const DEFAULT_ICON_SIZE = 17;

/** One named line icon in the surrounding text colour, hidden from assistive technology. */
export function Icon({ name, size = DEFAULT_ICON_SIZE }: { name: IconName; size?: number }) {
  return (
    <svg
      className="icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={name === "more" ? 3.2 : 1.55}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d={icon_set[name]} />
    </svg>
  );
}
