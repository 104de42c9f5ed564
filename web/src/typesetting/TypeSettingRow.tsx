import { type CSSProperties, type KeyboardEvent, useRef, useState } from "react";
import { text } from "../client/language";
import { type TypeSetting, fit, typed_number } from "./type_settings";
import { TYPESETTING_TEXTS, decrease_label, increase_label, value_label } from "./typesetting_texts";

export interface TypeSettingRowProps {
  setting: TypeSetting;
  value: number;
  mixed: boolean;
  en: boolean;
  set: (value: number) => void;
}

/** The value box's typing: Enter or leaving commits it, Escape drops it, the arrows step the value. */
function useTypedValue(setting: TypeSetting, value: number, set: (value: number) => void) {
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
      set(fit(setting, value + (event.key === "ArrowUp" ? setting.step : -setting.step)));
    }
  };
  return { typed, type, commit, on_key };
}

/** One typesetting value: minus, slider, plus, and a box to type the value in. */
export function TypeSettingRow({ setting, value, mixed, en, set }: TypeSettingRowProps) {
  const { min, max, step, unit } = setting;
  const label = text(setting.label, en);
  const { typed, type, commit, on_key } = useTypedValue(setting, value, set);
  const progress = ((value - min) / (max - min)) * 100;
  return (
    <div className="type-setting">
      <span className="type-label">{label}</span>
      <div className="type-adjust">
        <button
          type="button"
          aria-label={decrease_label(label, en)}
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
          aria-label={increase_label(label, en)}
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
          aria-label={value_label(label, en)}
          value={typed ?? (mixed ? "" : String(value))}
          placeholder={mixed ? "—" : undefined}
          title={mixed ? text(TYPESETTING_TEXTS.mixed, en) : undefined}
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
