// Interface preferences: stored as one JSON object, laid over the defaults and repaired on load.
import { type KeyStore, page_storage, read_pref } from "./storage";

export type Align = "left" | "center" | "right" | "justify";
export const ALIGNS: readonly Align[] = ["left", "center", "right", "justify"];

export interface Prefs {
  uiSize: "standard" | "large";
  en: boolean;
  dark: boolean;
  focus: boolean;
  left: boolean;
  middle: boolean;
  details: boolean;
  size: number;
  leading: number;
  gap: number;
  width: number;
  indent: number;
  align: Align;
  typewriter: boolean;
  [extra: string]: unknown;
}

export const DEFAULT_PREFS: Readonly<Prefs> = {
  uiSize: "standard",
  en: false,
  dark: false,
  focus: false,
  left: true,
  middle: true,
  details: true,
  size: 19,
  leading: 1.85,
  gap: 0,
  width: 720,
  indent: 0,
  align: "left",
  typewriter: false,
};

const NUMBER_FIELDS = ["size", "leading", "gap", "width", "indent"] as const;

function is_record(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Repairs a stored record; numbers are not clamped here (the typesetting panel enforces ranges). */
export function repair_prefs(stored: unknown): Prefs {
  const prefs = { ...DEFAULT_PREFS, ...(is_record(stored) ? stored : {}) } as Prefs;
  for (const field of NUMBER_FIELDS) {
    if (typeof prefs[field] !== "number" || !Number.isFinite(prefs[field])) prefs[field] = DEFAULT_PREFS[field];
  }
  if (!ALIGNS.includes(prefs.align)) prefs.align = "left";
  if (prefs.uiSize !== "large") prefs.uiSize = "standard";
  return prefs;
}

export function load_prefs(store: KeyStore | null = page_storage()): Prefs {
  return repair_prefs(read_pref("prefs", {}, store));
}
