import { type CSSProperties, type KeyboardEvent, useRef, useState } from "react";
import { type TypeSetting, fit, typed_number } from "./type_settings";

export interface TypeSettingRowProps {
  setting: TypeSetting;
  value: number;
  mixed: boolean;
  en: boolean;
  set: (value: number) => void;
}

/** One typesetting value: minus, slider, plus, and a box to type the value in. */
export function TypeSettingRow({ setting, value, mixed, en, set }: TypeSettingRowProps) {
  const { min, max, step, unit } = setting;
  const label = setting.label[en ? 1 : 0];
  // The text being typed; kept in a ref too, so leaving the box right after Escape commits nothing.
  const [typed, set_typed] = useState<string | null>(null);
  const typing = useRef<string | null>(null);
  const type = (text: string | null) => {
    typing.current = text;
    set_typed(text);
  };
  const commit = () => {
    const number = typing.current === null ? null : typed_number(typing.current);
    type(null);
    if (number !== null) set(fit(setting, number));
  };
  const on_key = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter") event.currentTarget.blur();
    else if (event.key === "Escape") {
      // Escape here only drops the typing; the panel never sees it.
      event.preventDefault();
      event.nativeEvent.stopPropagation();
      type(null);
    } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
      event.preventDefault();
      type(null);
      set(fit(setting, value + (event.key === "ArrowUp" ? step : -step)));
    }
  };
  const progress = ((value - min) / (max - min)) * 100;
  return (
    <div className="type-setting">
      <span className="type-label">{label}</span>
      <div className="type-adjust">
        <button
          type="button"
          aria-label={en ? `Decrease ${label}` : `减小${label}`}
          disabled={!mixed && value <= min}
          onClick={() => set(fit(setting, value - step))}
        >
          −
        </button>
        <input
          type="range"
          min={min}
          max={max}
          step={setting.decimals ? 0.01 : 1}
          value={value}
          aria-label={label}
          style={{ "--progress": `${progress}%` } as CSSProperties}
          onChange={(event) => set(fit(setting, Number(event.currentTarget.value)))}
        />
        <button
          type="button"
          aria-label={en ? `Increase ${label}` : `增大${label}`}
          disabled={!mixed && value >= max}
          onClick={() => set(fit(setting, value + step))}
        >
          +
        </button>
      </div>
      <div className="type-value">
        <input
          type="text"
          inputMode="decimal"
          aria-label={en ? `${label} value` : `${label}数值`}
          value={typed ?? (mixed ? "" : String(value))}
          placeholder={mixed ? "—" : undefined}
          title={mixed ? (en ? "Mixed values" : "选区数值不一致") : undefined}
          onFocus={(event) => event.currentTarget.select()}
          onChange={(event) => type(event.currentTarget.value)}
          onBlur={commit}
          onKeyDown={on_key}
        />
        <span className="type-unit">{unit}</span>
      </div>
    </div>
  );
}
